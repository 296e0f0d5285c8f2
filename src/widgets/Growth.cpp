#include "widgets/Growth.h"

#include <QEvent>
#include <QWidget>

#include <cmath>

namespace {

// Halves to even, as everywhere in the program.
int RoundShare(double v) {
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

QRect GrownGeometry(const QRect& reference, const TGrowthShare& grow, const TGrowthShare& shrink,
                    QSize extra) {
    const int dw = extra.width();
    const int dh = extra.height();
    const TGrowthShare& x = dw >= 0 ? grow : shrink;
    const TGrowthShare& y = dh >= 0 ? grow : shrink;
    const int left = reference.left() + RoundShare(x.MoveX * dw);
    const int top = reference.top() + RoundShare(y.MoveY * dh);
    const int right = reference.left() + reference.width() + RoundShare((x.MoveX + x.GrowX) * dw);
    const int bottom = reference.top() + reference.height() + RoundShare((y.MoveY + y.GrowY) * dh);
    return QRect(left, top, right - left, bottom - top);
}

TClientArea::TClientArea(QSize reference, QWidget* parent) : QWidget(parent), Reference(reference) {
    resize(reference);
}

TGrowth::TGrowth(QWidget* window, QSize reference, QSize minimum)
    : QObject(window), Window(window), Reference(reference) {
    Window->setMinimumSize(minimum.isValid() ? minimum : reference);
    Window->installEventFilter(this);
}

void TGrowth::Add(QWidget* control, const TGrowthShare& grow) {
    Add(control, grow, grow);
}

void TGrowth::Add(QWidget* control, const TGrowthShare& grow, const TGrowthShare& shrink) {
    Entries.push_back({control, control->geometry(), grow, shrink});
}

void TGrowth::Apply() {
    const QSize extra = Window->size() - Reference;
    for (const TEntry& e : Entries) {
        e.Control->setGeometry(GrownGeometry(e.Reference, e.Grow, e.Shrink, extra));
    }
}

bool TGrowth::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Window && event->type() == QEvent::Resize) {
        Apply();
    }
    return QObject::eventFilter(watched, event);
}
