/*
 * Places the hand-laid controls of a window by shares of the difference between its present and
 * reference size. TGrowth records each control's geometry at Add as its reference, watches the
 * window's resize events and re-places every entry through GrownGeometry. SetReference replaces
 * one entry's reference and places it at once. FitIntoScreen, separately, shrinks a top-level
 * window to its screen and moves its frame onto it.
 */
#include "widgets/Growth.h"

#include <QEvent>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// Halves to even, as everywhere in the program.
int RoundShare(double v) {
    // In the default rounding mode halves go to even: 2.5 gives 2, 3.5 gives 4.
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

QRect GrownGeometry(const QRect& reference, const TGrowthShare& grow, const TGrowthShare& shrink,
                    QSize extra) {
    const int dw = extra.width();
    const int dh = extra.height();
    // Shares are chosen per axis: a window wider but lower than its reference uses grow for x and
    // shrink for y.
    const TGrowthShare& x = dw >= 0 ? grow : shrink;
    const TGrowthShare& y = dh >= 0 ? grow : shrink;
    const int left = reference.left() + RoundShare(x.MoveX * dw);
    const int top = reference.top() + RoundShare(y.MoveY * dh);
    // The far edge is rounded from the whole offset, not as left plus a rounded growth, so shared
    // edges stay shared: with dw 3, a control with MoveX 0.5 moves its left edge by round(1.5) =
    // 2, and a neighbour with GrowX 0.5 moves its right edge by the same 2.
    const int right = reference.left() + reference.width() + RoundShare((x.MoveX + x.GrowX) * dw);
    const int bottom = reference.top() + reference.height() + RoundShare((y.MoveY + y.GrowY) * dh);
    return QRect(left, top, right - left, bottom - top);
}

TClientArea::TClientArea(QSize reference, QWidget* parent) : QWidget(parent), Reference(reference) {
    // The area starts at its reference size, the size its controls were laid out for.
    resize(reference);
}

TGrowth::TGrowth(QWidget* window, QSize reference, QSize minimum)
    : QObject(window), Window(window), Reference(reference) {
    // With the default minimum the window cannot go below its reference size, so shrink shares
    // only matter when a smaller minimum is given.
    Window->setMinimumSize(minimum.isValid() ? minimum : reference);
    Window->installEventFilter(this);
}

void TGrowth::Add(QWidget* control, const TGrowthShare& grow) {
    Add(control, grow, grow);
}

void TGrowth::Add(QWidget* control, const TGrowthShare& grow, const TGrowthShare& shrink) {
    // The geometry is read now, so Add must be called while the control still sits at its
    // reference place, before any resize has moved it.
    Entries.push_back({control, control->geometry(), grow, shrink});
}

void TGrowth::SetReference(QWidget* control, const QRect& reference, const TGrowthShare& shrink) {
    if (TEntry* e = Find(control)) {
        e->Reference = reference;
        e->Shrink = shrink;
        Place(*e);
    }
}

TGrowth::TEntry* TGrowth::Find(QWidget* control) {
    const auto it = std::find_if(Entries.begin(), Entries.end(),
                                 [control](const TEntry& e) { return e.Control == control; });
    // The pointer points into Entries and holds only until a later Add reallocates the vector.
    return it == Entries.end() ? nullptr : &*it;
}

void TGrowth::Place(const TEntry& e) const {
    // QSize subtraction keeps signs, so a window smaller than its reference gives negative extra
    // and selects the shrink shares.
    e.Control->setGeometry(
        GrownGeometry(e.Reference, e.Grow, e.Shrink, Window->size() - Reference));
}

void TGrowth::Apply() {
    for (const TEntry& e : Entries) {
        Place(e);
    }
}

bool TGrowth::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Window && event->type() == QEvent::Resize) {
        Apply();
    }
    // The event is passed on, not consumed, so the window still handles its own resize.
    return QObject::eventFilter(watched, event);
}

void FitIntoScreen(QWidget* window) {
    QScreen* screen = window->screen();
    if (screen == nullptr) {
        return;
    }
    const QRect available = screen->availableGeometry();
    // The frame is known once the window has been shown; before that the
    // title bar's height from the style and a thin border stand for it.
    QMargins frame =
        window->windowHandle() != nullptr ? window->windowHandle()->frameMargins() : QMargins();
    if (frame.isNull()) {
        const int border = 4;
        frame = QMargins(border,
                         window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window) +
                             border,
                         border, border);
    }
    // Room is the available area less the frame, so title bar and borders fit on the screen too.
    const QSize room = available.size().shrunkBy(frame);
    const QSize size = window->size();
    // The minimum wins over the screen: with room 800x600, size 1000x500 and minimum 900x400,
    // bounding gives 800x500 and expanding gives 900x500.
    const QSize fitted = size.boundedTo(room).expandedTo(window->minimumSize());
    if (fitted == size) {
        return; // where the user put it
    }
    window->resize(fitted);
    // A window's position is that of its frame: the frame's top left corner
    // on the screen, so that the title bar can be reached.
    const QRect outer(window->pos(), fitted.grownBy(frame));
    // The upper bound is raised to the lower one when the frame is wider than the screen, which
    // keeps std::clamp's range valid and pins the left edge to the screen's left.
    const int x = std::clamp(outer.left(), available.left(),
                             std::max(available.left(), available.right() + 1 - outer.width()));
    const int y = std::clamp(outer.top(), available.top(),
                             std::max(available.top(), available.bottom() + 1 - outer.height()));
    if (x != outer.left() || y != outer.top()) {
        window->move(x, y);
    }
}
