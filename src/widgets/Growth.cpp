#include "widgets/Growth.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Halves to even, as everywhere in the program.
int RoundShare(double v) {
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

QRect GrownGeometry(const QRect& reference, const TGrowthShare& share, QSize extra) {
    const int dw = std::max(extra.width(), 0);
    const int dh = std::max(extra.height(), 0);
    const int left = reference.left() + RoundShare(share.MoveX * dw);
    const int top = reference.top() + RoundShare(share.MoveY * dh);
    const int right =
        reference.left() + reference.width() + RoundShare((share.MoveX + share.GrowX) * dw);
    const int bottom =
        reference.top() + reference.height() + RoundShare((share.MoveY + share.GrowY) * dh);
    return QRect(left, top, right - left, bottom - top);
}

TGrowth::TGrowth(QWidget* window, QSize reference)
    : QObject(window), Window(window), Reference(reference) {
    Window->setMinimumSize(reference);
    Window->installEventFilter(this);
}

void TGrowth::Add(QWidget* control, const TGrowthShare& share) {
    Entries.push_back({control, control->geometry(), share});
}

void TGrowth::Apply() {
    const QSize extra = Window->size() - Reference;
    for (const TEntry& e : Entries) {
        e.Control->setGeometry(GrownGeometry(e.Reference, e.Share, extra));
    }
}

bool TGrowth::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Window && event->type() == QEvent::Resize) {
        Apply();
    }
    return QObject::eventFilter(watched, event);
}
