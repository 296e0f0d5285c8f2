// Windows that grow: every control keeps its reference geometry while its
// window has the reference size, and the extra width and height of a larger
// window go to the controls that take them, each by a share. A window may
// also be allowed to become smaller than its reference size: then the
// missing width and height are taken from controls by shares of their own.
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <vector>

// How a control follows the extra width dw and height dh of its window:
// it moves right by MoveX * dw and down by MoveY * dh, and grows by
// GrowX * dw and GrowY * dh (shares of 0 to 1). Edges are rounded, halves to
// even, so that controls that meet at the reference size still meet.
struct TGrowthShare {
    double MoveX = 0, MoveY = 0, GrowX = 0, GrowY = 0;
};

// The geometry of a control whose reference geometry is `reference` in a
// window that is `extra` larger than its reference size: by `grow` in each
// direction in which extra is positive, by `shrink` in each direction in
// which it is negative (the control then moves and shrinks by its shares of
// the missing pixels).
QRect GrownGeometry(const QRect& reference, const TGrowthShare& grow, const TGrowthShare& shrink,
                    QSize extra);

// A window's client area whose size hint is its reference size, so that the
// window opens at that size even when it may become smaller.
class TClientArea : public QWidget {
public:
    TClientArea(QSize reference, QWidget* parent);
    QSize sizeHint() const override { return Reference; }

private:
    QSize Reference;
};

// Watches `window` (a widget whose children are placed by hand) and places
// the added controls whenever it is resized. The window's minimum size
// becomes `minimum` (its reference size when not given).
class TGrowth : public QObject {
    Q_OBJECT
public:
    TGrowth(QWidget* window, QSize reference, QSize minimum = QSize());

    // The control's present geometry is its reference geometry. `shrink`
    // applies below the reference size; by default the control shrinks as
    // it grows.
    void Add(QWidget* control, const TGrowthShare& grow);
    void Add(QWidget* control, const TGrowthShare& grow, const TGrowthShare& shrink);
    // Gives an added control a new reference geometry and new shares below
    // the reference size, and places it for the window's present size. A
    // control that was not added is left alone.
    void SetReference(QWidget* control, const QRect& reference, const TGrowthShare& shrink);
    // Places every control for the window's present size.
    void Apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TEntry {
        QWidget* Control;
        QRect Reference;
        TGrowthShare Grow, Shrink;
    };
    TEntry* Find(QWidget* control);
    void Place(const TEntry& e) const;

    QWidget* Window;
    QSize Reference;
    std::vector<TEntry> Entries;
};

// Makes the top-level `window` no larger than the available geometry of its
// screen, less the frame (as far as it is known; before the first show an
// estimate from the style), but never smaller than its minimum size, and
// then moves it so that its frame starts on that screen. A window that fits
// is left where it is.
void FitIntoScreen(QWidget* window);
