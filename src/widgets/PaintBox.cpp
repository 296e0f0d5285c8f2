/*
 * Paints through OnPaint, then inverts the pixels of a drag band and of the cursor line over the
 * picture. When zoomable, a left-button press starts a drag that mouse moves extend; the release
 * reports Dragged or Clicked by DragThreshold. Double-click and Home report ResetRequested, and
 * the wheel reports its steps. MouseMoved is reported for every move.
 */
#include "widgets/PaintBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent) {
    // Tracking makes move events, and so MouseMoved, arrive without a button held.
    setMouseTracking(true);
}

void TPaintBox::ShowCursorLine(int x) {
    CursorShown = true;
    CursorLineX = x;
    // The line itself is drawn in paintEvent; this only schedules a repaint.
    update();
}

void TPaintBox::ClearCursor() {
    // A hidden cursor costs no repaint.
    if (CursorShown) {
        CursorShown = false;
        update();
    }
}

void TPaintBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (OnPaint) {
        OnPaint(painter, rect());
    }
    // The band appears only once the drag has reached the threshold, so a plain click does not
    // flash it.
    if (Dragging && std::abs(DragEnd - DragStart) >= DragThreshold) {
        // The band of the drag, inverted like the cursor.
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.fillRect(
            QRect(std::min(DragStart, DragEnd), 0, std::abs(DragEnd - DragStart), height()),
            Qt::black);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (CursorShown) {
        // The look of a not-xor pen: every pixel under the line is inverted.
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawLine(CursorLineX, 0, CursorLineX, height());
    }
}

void TPaintBox::SetZoomable(bool zoomable) {
    Zoomable = zoomable;
    // A click or the wheel gives the focus (for Home); Tab passes by.
    setFocusPolicy(zoomable ? Qt::ClickFocus : Qt::NoFocus);
}

void TPaintBox::mouseMoveEvent(QMouseEvent* event) {
    const int x = qRound(event->position().x());
    if (Dragging) {
        DragEnd = x;
        update();
    }
    // Moves are reported whether or not a drag is going on.
    emit MouseMoved(x);
    QWidget::mouseMoveEvent(event);
}

void TPaintBox::mousePressEvent(QMouseEvent* event) {
    if (Zoomable && event->button() == Qt::LeftButton) {
        Dragging = true;
        // Start and end begin equal, so nothing is drawn until the mouse moves.
        DragStart = DragEnd = qRound(event->position().x());
    }
    QWidget::mousePressEvent(event);
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* event) {
    // Dragging is only set on a zoomable area, so others never report a drag or click. Pressing at
    // 100 and releasing at 103 gives Clicked(100); releasing at 104 gives Dragged(100, 104).
    if (Dragging && event->button() == Qt::LeftButton) {
        Dragging = false;
        DragEnd = qRound(event->position().x());
        update();
        if (std::abs(DragEnd - DragStart) >= DragThreshold) {
            emit Dragged(DragStart, DragEnd);
        } else {
            emit Clicked(DragStart);
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void TPaintBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (Zoomable && event->button() == Qt::LeftButton) {
        // The second press of a double-click arrives here instead of in mousePressEvent; with
        // Dragging cleared, the release that follows reports neither click nor drag.
        Dragging = false;
        emit ResetRequested();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void TPaintBox::wheelEvent(QWheelEvent* event) {
    // Horizontal-only wheel turns go to the base class, as does any turn on an area that is not
    // zoomable.
    if (!Zoomable || event->angleDelta().y() == 0) {
        QWidget::wheelEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // One notch of a wheel is 120 eighths of a degree.
    emit WheelTurned(qRound(event->position().x()), event->angleDelta().y() / 120.0);
    event->accept();
}

void TPaintBox::keyPressEvent(QKeyEvent* event) {
    if (Zoomable && event->key() == Qt::Key_Home) {
        // Home is consumed only by a zoomable area; otherwise the key goes on to the base class.
        emit ResetRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}
