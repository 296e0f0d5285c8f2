/*
 * Works out where the ticks of a linear or logarithmic axis lie, labels them, and draws bottom,
 * left and right axes with their units. NiceTickStep feeds LinearTicks and the callers' own tick
 * loops; AxisOfTicks turns tick values into pixel marks labelled through TickLabel and
 * StepDecimals; the draw functions then place those marks in a frame or data area. The draw
 * functions set the painter's pen to black and leave it so. They expect the marks in drawing
 * order, because each label is only written where it clears the one written before it.
 */
#include "plots/PlotAxes.h"
#include "plots/PixelDrawing.h"

#include "core/NumberFormat.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace {

// Decimals that a step needs: 0 for 1 and more, 1 for 0.5 and 0.1, 2 for
// 0.05 ...
int StepDecimals(double step) {
    // The negated test also turns away NaN, so a missing step gets no decimals.
    if (!(step > 0) || !std::isfinite(step) || step >= 1) {
        return 0;
    }
    // Example: 0.05 gives ceil(1.301) = 2, and 0.1 gives ceil(1 - 1e-9) = 1. The small offset
    // keeps an exact power of ten from gaining a decimal through rounding in log10.
    return std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 0, 15);
}

// Text on a white ground with its top-left corner at (x, y).
void WriteOnWhite(QPainter& canvas, int x, int y, const QString& text) {
    const QFontMetrics metrics = canvas.fontMetrics();
    // The white ground reaches one pixel past the text on each side and covers the font's full
    // height. The text's baseline is then set at y + ascent, so y is its top row.
    FillPixels(canvas, x - 1, y, x + metrics.horizontalAdvance(text) + 1, y + metrics.height(),
               White);
    canvas.setPen(Black);
    canvas.drawText(QPoint(x, y + metrics.ascent()), text);
}

} // namespace

double NiceTickStep(double span, int maxTicks) {
    if (!(span > 0) || !std::isfinite(span) || maxTicks < 1) {
        return 0;
    }
    const double raw = span / maxTicks;
    double power = std::pow(10.0, std::floor(std::log10(raw)));
    if (!(power > 0) || !std::isfinite(power)) {
        return 0;
    }
    // Example: span 1000 with 5 ticks gives raw 200 and power 100; factor 1 is too small and
    // factor 2 is taken. With 3 ticks, raw is 333.3 and factor 5 gives 500. When raw lies above 5
    // × power, the next power of ten always passes at factor 1. A power that overflows to infinity
    // also passes and returns 0, so the loop ends.
    for (;;) {
        for (double factor : {1.0, 2.0, 5.0}) {
            // A little slack so that 1000 / 5 gives 200, not 500.
            if (factor * power >= raw * (1 - 1e-9)) {
                return std::isfinite(factor * power) ? factor * power : 0;
            }
        }
        power *= 10;
    }
}

std::vector<double> LinearTicks(double lo, double hi, int maxTicks) {
    std::vector<double> ticks;
    const double step = NiceTickStep(hi - lo, maxTicks);
    if (step == 0) {
        return ticks;
    }
    // Ticks are k × step with whole k rather than a running sum, so errors do not build up. The
    // slack lets an lo or hi that is a multiple only up to rounding still count as a tick.
    const double first = std::ceil(lo / step - 1e-9);
    const double last = std::floor(hi / step + 1e-9);
    // The size test stops at maxTicks + 2 ticks. Example: 0 .. 1000 with 5 ticks gives the six
    // ticks 0, 200 ... 1000.
    for (double k = first; k <= last && ticks.size() <= static_cast<std::size_t>(maxTicks) + 1;
         ++k) {
        ticks.push_back(k * step);
    }
    return ticks;
}

std::vector<double> LogTicks(double lo, double hi, int maxTicks) {
    std::vector<double> ticks;
    if (!(lo > 0) || !(hi >= lo) || !std::isfinite(hi) || maxTicks < 1) {
        return ticks;
    }
    // first and last are the exponents of the lowest power of ten at or above lo and the highest
    // at or below hi.
    const int first = static_cast<int>(std::ceil(std::log10(lo) - 1e-9));
    const int last = static_cast<int>(std::floor(std::log10(hi) + 1e-9));
    if (last - first + 1 >= 2) {
        // every is ceil(count / maxTicks) over the count of powers. Example: 1 .. 1e6 with 3 ticks
        // has 7 powers, so every = 3 and the ticks are 1, 1e3 and 1e6.
        const int every = std::max(1, (last - first + maxTicks) / maxTicks);
        for (int k = first; k <= last; k += every) {
            ticks.push_back(std::pow(10.0, k));
        }
        return ticks;
    }
    // Less than two decades: 1, 2 and 5 times the powers of ten.
    for (int k = first - 1; k <= last; ++k) {
        for (double factor : {1.0, 2.0, 5.0}) {
            const double v = factor * std::pow(10.0, k);
            if (v >= lo * (1 - 1e-9) && v <= hi * (1 + 1e-9)) {
                ticks.push_back(v);
            }
        }
    }
    return ticks;
}

QString TickLabel(double value, double step, char decimalSeparator) {
    const int decimals = StepDecimals(step);
    // A residue such as -0 (from k = -0 times the step) prints as 0 rather than -0.
    if (std::abs(value) < step * 1e-6) {
        value = 0;
    }
    return QString::fromStdString(FormatFixed(value, 15, decimals, decimalSeparator));
}

TAxis AxisOfTicks(const std::vector<double>& ticks, double step, double lo, double origin,
                  double scale, char decimalSeparator, const QString& unit) {
    TAxis axis;
    axis.Unit = unit;
    for (double t : ticks) {
        // Marks keep the order of the ticks, which the draw functions rely on.
        axis.Marks.push_back(
            {RoundPx(origin + (t - lo) * scale), TickLabel(t, step, decimalSeparator)});
    }
    return axis;
}

int BottomAxisHeight(const QFontMetrics& metrics) {
    // The font's height holds the labels, plus one row for the black line above them and one for
    // the frame's outline row below.
    return metrics.height() + 2;
}

void DrawBottomAxis(QPainter& canvas, const QRect& frame, const TAxis& axis) {
    const QFontMetrics metrics = canvas.fontMetrics();
    const int left = frame.left();
    const int right = frame.left() + frame.width();
    const int bottom = frame.top() + frame.height();
    const int top = bottom - BottomAxisHeight(metrics);
    // A frame too low for the strip draws nothing at all.
    if (top <= frame.top()) {
        return;
    }
    // The strip stops one pixel short of the frame's left, right and bottom edges, so the frame's
    // outline stays.
    FillPixels(canvas, left + 1, top, right - 1, bottom - 1, White);
    FillPixels(canvas, left, top, right, top + 1, Black);

    const int unitWidth = metrics.horizontalAdvance(axis.Unit);
    // The unit's place is reserved even when the unit is empty. Labels must then end at least 7
    // pixels before the right edge.
    const int unitLeft = right - 3 - unitWidth;
    int free = left + 2; // first column a label may use
    for (const TAxisMark& mark : axis.Marks) {
        if (mark.Pixel < left || mark.Pixel >= right) {
            continue;
        }
        // The tick is drawn even when its label is left out below.
        FillPixels(canvas, mark.Pixel, top - AxisTickLength, mark.Pixel + 1, top, Black);
        const int width = metrics.horizontalAdvance(mark.Label);
        const int x = mark.Pixel - width / 2;
        // A label is skipped when it starts left of the end of the last label written, or when it
        // would come within 4 pixels of the unit.
        if (x < free || x + width > unitLeft - 4) {
            continue;
        }
        canvas.setPen(Black);
        canvas.drawText(QPoint(x, top + 1 + metrics.ascent()), mark.Label);
        // This leaves a gap of at least 6 pixels before the next label.
        free = x + width + 6;
    }
    if (!axis.Unit.isEmpty()) {
        canvas.setPen(Black);
        canvas.drawText(QPoint(unitLeft, top + 1 + metrics.ascent()), axis.Unit);
    }
}

namespace {

// A vertical axis along the left (right false) or the right edge of `area`.
void DrawSideAxis(QPainter& canvas, const QRect& area, const TAxis& axis, bool right) {
    const QFontMetrics metrics = canvas.fontMetrics();
    const int left = area.left();
    const int edge = area.left() + area.width(); // the right edge, exclusive
    const int top = area.top();
    const int bottom = area.top() + area.height();
    const int h = metrics.height();
    // With a unit, the rows down to top + 1 + h belong to it, and no label may reach into them.
    const int unitBottom = axis.Unit.isEmpty() ? top : top + 1 + h;
    // Labels are placed upward, with each one ending above the one before it; that suits marks
    // whose pixels decrease.
    int free = bottom; // lowest row (exclusive) a label may use
    for (const TAxisMark& mark : axis.Marks) {
        if (mark.Pixel < top || mark.Pixel >= bottom) {
            continue;
        }
        int y = mark.Pixel - h / 2;
        // A label near the bottom is pushed up so that it stays inside the area. A label near the
        // top is not moved, but skipped instead.
        y = std::min(y, bottom - h);
        const int width = metrics.horizontalAdvance(mark.Label);
        if (right) {
            FillPixels(canvas, edge - AxisTickLength, mark.Pixel, edge, mark.Pixel + 1, Black);
        } else {
            FillPixels(canvas, left, mark.Pixel, left + AxisTickLength, mark.Pixel + 1, Black);
        }
        if (y + h > free || y < unitBottom + 1) {
            continue;
        }
        WriteOnWhite(canvas, right ? edge - AxisTickLength - 2 - width : left + AxisTickLength + 2,
                     y, mark.Label);
        // Keeps one free row between this label and the next one.
        free = y - 1;
    }
    if (!axis.Unit.isEmpty()) {
        WriteOnWhite(canvas, right ? edge - 3 - metrics.horizontalAdvance(axis.Unit) : left + 3,
                     top + 1, axis.Unit);
    }
}

} // namespace

void DrawLeftAxis(QPainter& canvas, const QRect& area, const TAxis& axis) {
    DrawSideAxis(canvas, area, axis, false);
}

void DrawRightAxis(QPainter& canvas, const QRect& area, const TAxis& axis) {
    DrawSideAxis(canvas, area, axis, true);
}

void DrawAxisNames(QPainter& canvas, const QRect& area, const QString& xName,
                   const QString& yName) {
    const QFontMetrics metrics = canvas.fontMetrics();
    if (!yName.isEmpty()) {
        WriteOnWhite(canvas, area.left() + 3, area.top() + 1, yName);
    }
    if (!xName.isEmpty()) {
        // The x name's bottom row lies one pixel above the bottom edge, clear of a frame outline.
        WriteOnWhite(canvas, area.left() + area.width() - 3 - metrics.horizontalAdvance(xName),
                     area.top() + area.height() - 1 - metrics.height(), xName);
    }
}
