// Axes of the plots: where the ticks of a linear or logarithmic axis lie,
// their labels, and the drawing of a bottom and a left axis inside a plot's
// frame.
//
// The tick functions are plain arithmetic; the drawing functions draw with
// the painter they are given, in its current font, without antialiasing.
#pragma once

#include <QPainter>
#include <QRect>
#include <QString>

#include <vector>

// The step of evenly spaced ticks over `span`: 1, 2 or 5 times a power of
// ten, the smallest such step that gives at most `maxTicks` intervals. 0 when
// the span is not a positive finite number or maxTicks is below 1.
double NiceTickStep(double span, int maxTicks);

// The multiples of NiceTickStep(hi - lo, maxTicks) from lo to hi, both
// included (lo <= hi). Empty when there is no step.
std::vector<double> LinearTicks(double lo, double hi, int maxTicks);

// The ticks of a logarithmic axis from lo to hi (values, not their
// logarithms; 0 < lo <= hi): the powers of ten within the range, every
// second, third ... one when more than `maxTicks` would fit; when fewer than
// two powers fit, 2 and 5 times the powers are added. Empty for a range that
// does not hold a positive finite value.
std::vector<double> LogTicks(double lo, double hi, int maxTicks);

// The label of tick `value` of an axis whose ticks lie `step` apart: with as
// many decimals as the step has (none for steps of 1 and more), the given
// decimal separator, and -0 written as 0.
QString TickLabel(double value, double step, char decimalSeparator);

// One tick of an axis drawn on screen: its pixel (x of a bottom axis, y of a
// left axis) and its label.
struct TAxisMark {
    int Pixel = 0;
    QString Label;
};

struct TAxis {
    std::vector<TAxisMark> Marks;
    QString Unit; // the quantity and unit, written at the axis' end
};

// Marks for the tick values, each at pixel origin + (value - lo) * scale,
// rounded, labelled by TickLabel with `step`.
TAxis AxisOfTicks(const std::vector<double>& ticks, double step, double lo, double origin,
                  double scale, char decimalSeparator, const QString& unit);

// Pixels of tick marks.
inline constexpr int AxisTickLength = 4;

// The height of the strip under a plot's data area that holds the labels of
// a bottom axis: the font's height and 2 pixels.
int BottomAxisHeight(const QFontMetrics& metrics);

// A bottom axis inside `frame` (the plot's outer rectangle, whose bottom
// BottomAxisHeight rows hold the labels): the strip filled white, a black
// line along its top, ticks from it up into the data area, labels centred
// under their ticks (a label that would overlap the one before it or leave
// the frame is left out), and the unit at the right end of the strip. Marks
// outside the frame are not drawn.
void DrawBottomAxis(QPainter& canvas, const QRect& frame, const TAxis& axis);

// A left axis inside `area` (the data area): ticks from its left edge to the
// right, each label on a white ground right of its tick and vertically
// centred on it (left out when it would leave the area or overlap the one
// before it), and the unit in the top-left corner.
void DrawLeftAxis(QPainter& canvas, const QRect& area, const TAxis& axis);

// The same along the right edge of `area`: ticks from the edge to the left,
// labels left of them, the unit in the top-right corner.
void DrawRightAxis(QPainter& canvas, const QRect& area, const TAxis& axis);

// The name of each axis of a plot, written on white in a corner: `xName` in
// the bottom-right, `yName` in the top-left corner of `area`.
void DrawAxisNames(QPainter& canvas, const QRect& area, const QString& xName, const QString& yName);
