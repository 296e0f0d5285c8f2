// A paint area: draws through a callback in its paint event and can show one
// inverted vertical cursor line over its picture. Without a callback the
// parent's background shows through, as for an area nothing was drawn into.
// A zoomable paint area also tells of the gestures that zoom a plot: a drag
// across it (shown as an inverted band while the button is down), a click,
// the mouse wheel, and a double-click or the Home key to return.
#pragma once

#include <QWidget>

#include <functional>

class QPainter;

class TPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TPaintBox(QWidget* parent = nullptr);

    std::function<void(QPainter&, const QRect&)> OnPaint;

    // Shows the cursor line at x (inverting the pixels under it) until the
    // next ClearCursor or repaint request of the picture.
    void ShowCursorLine(int x);
    void ClearCursor();
    bool CursorVisible() const { return CursorShown; }
    int CursorX() const { return CursorLineX; }

    // Turns the zoom gestures on (and lets the area take the keyboard focus
    // by a click or the wheel, for the Home key).
    void SetZoomable(bool zoomable);

    // A drag moves at least this many pixels; a shorter one is a click.
    static constexpr int DragThreshold = 4;

signals:
    void MouseMoved(int x);
    // A drag of the left button from x1 to x2.
    void Dragged(int x1, int x2);
    // A click of the left button at x.
    void Clicked(int x);
    // The wheel turned at x: steps > 0 away from the user (zoom in).
    void WheelTurned(int x, double steps);
    // A double-click or the Home key.
    void ResetRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool CursorShown = false;
    int CursorLineX = 0;
    bool Zoomable = false;
    bool Dragging = false;
    int DragStart = 0;
    int DragEnd = 0;
};
