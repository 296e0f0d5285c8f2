// Windows that grow: every control keeps its reference geometry while its
// window has the reference size, and the extra width and height of a larger
// window go to the controls that take them, each by a share.
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

// How a control follows the extra width dw and height dh of its window:
// it moves right by MoveX * dw and down by MoveY * dh, and grows by
// GrowX * dw and GrowY * dh (shares of 0 to 1). Edges are rounded, halves to
// even, so that controls that meet at the reference size still meet.
struct TGrowthShare {
    double MoveX = 0, MoveY = 0, GrowX = 0, GrowY = 0;
};

// The geometry of a control whose reference geometry is `reference` in a
// window that is `extra` larger than its reference size (no shrinking:
// negative extra counts as 0).
QRect GrownGeometry(const QRect& reference, const TGrowthShare& share, QSize extra);

// Watches `window` (a widget whose children are placed by hand) and places
// the added controls whenever it is resized. The window's minimum size
// becomes its reference size.
class TGrowth : public QObject {
    Q_OBJECT
public:
    TGrowth(QWidget* window, QSize reference);

    // The control's present geometry is its reference geometry.
    void Add(QWidget* control, const TGrowthShare& share);
    // Places every control for the window's present size.
    void Apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TEntry {
        QWidget* Control;
        QRect Reference;
        TGrowthShare Share;
    };
    QWidget* Window;
    QSize Reference;
    std::vector<TEntry> Entries;
};
