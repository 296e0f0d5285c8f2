/*
 * Draws the three views of the calibration tool from a const TCalibrationTool. Each public
 * function opens a TViewPainter, which saves the painter, moves its origin to the view and clips
 * to it, then restores it when the function returns, early returns included. Calibration points
 * are text cells. PlotPoints parses them with the tool's decimal separator and drops rows that do
 * not read, so the spectrum and regression views show the same points. The regression view scales
 * energies and relative FWHM to 1.5 and 1.2 times their largest values and draws the cubic fits
 * over the spectrum's channels.
 */
#include "plots/CalibrationPlots.h"
#include "plots/PixelDrawing.h"
#include "plots/PlotAxes.h"

#include "calibration/CalibrationToolMath.h"
#include "core/NumberFormat.h"

#include <QCoreApplication>
#include <QLine>
#include <QPen>
#include <QPoint>
#include <QPolygon>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

// The relative FWHM in percent of a width sigma at a position: 2.355 sigma,
// times 100, over the position.
constexpr double FwhmPercentFactor = 235.5;

// Saves the painter, moves its origin to the view's corner, clips to the view
// and switches antialiasing off; the destructor restores the caller's state.
class TViewPainter {
public:
    // The clip is intersected with any clip the caller set, so a view stays inside both. Copies
    // are deleted because each copy would restore the painter once more.
    TViewPainter(QPainter& canvas, const QRect& rect) : Canvas(canvas) {
        Canvas.save();
        Canvas.translate(rect.topLeft());
        Canvas.setClipRect(QRect(0, 0, rect.width(), rect.height()), Qt::IntersectClip);
        Canvas.setRenderHint(QPainter::Antialiasing, false);
        Canvas.setBrush(Qt::NoBrush);
    }
    ~TViewPainter() { Canvas.restore(); }
    TViewPainter(const TViewPainter&) = delete;
    TViewPainter& operator=(const TViewPainter&) = delete;

private:
    QPainter& Canvas;
};

// A vertical line over the whole height at x, `width` pixels wide from
// x - width / 2 on.
void FullHeightLine(QPainter& canvas, int x, int height, int width, const QColor& colour) {
    // With x = 10 and width 2, x1 = 9, so the line covers columns 9 and 10; with width 1 it covers
    // column 10 alone.
    const int x1 = x - width / 2;
    FillPixels(canvas, x1, 0, x1 + width, height, colour);
}

// Square caps and miter joins end strokes on full pixel squares instead of rounded ends.
QPen PenOf(const QColor& colour, int width) {
    QPen pen(colour);
    pen.setWidth(width);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// Channels of a working spectrum that may be read: its Size, never more than
// the array holds.
int UsableChannels(const TCalSpectrum& spectrum) {
    // A negative Size gives 0 and a Size above CalChannels gives CalChannels, so loops never index
    // past the array.
    return std::clamp(spectrum.Size, 0, CalChannels);
}

std::optional<double> CellNumber(const QString& text, char decimalSeparator) {
    double v = 0;
    // Infinities and NaN are rejected too, so every value the views compute with is finite.
    if (!TryParseNumber(text.toStdString(), decimalSeparator, v) || !std::isfinite(v)) {
        return std::nullopt;
    }
    return v;
}

// One calibration point as numbers; a point whose cells do not read as
// numbers is left out of the drawing.
struct TPlotPoint {
    double Energy, Position, Sigma;
    bool Selected;
};

std::vector<TPlotPoint> PlotPoints(const TCalibrationTool& tool, int selectedPoint) {
    std::vector<TPlotPoint> points;
    for (std::size_t i = 0; i < tool.Points.size(); ++i) {
        const TCalPoint& p = tool.Points[i];
        const auto e = CellNumber(p.Energy, tool.DecimalSeparator);
        const auto ch = CellNumber(p.Position, tool.DecimalSeparator);
        const auto s = CellNumber(p.Sigma, tool.DecimalSeparator);
        if (e && ch && s) {
            // Selected compares the table index, not the position in the result. With rows 0 and 2
            // valid and selectedPoint 2, the second point returned is the selected one.
            points.push_back({*e, *ch, *s, static_cast<int>(i) == selectedPoint});
        }
    }
    return points;
}

// The relative FWHM of a point in percent; none at position 0.
std::optional<double> RelativeFwhm(double sigma, double position) {
    if (position == 0) {
        return std::nullopt;
    }
    // Sigma 2 at position 500 gives 2 * 235.5 / 500 = 0.942 percent. An overflowing result is
    // dropped like position 0.
    const double f = sigma * FwhmPercentFactor / position;
    return std::isfinite(f) ? std::optional<double>(f) : std::nullopt;
}

double Cubic(const TPolynomCoefficients& c, double x) {
    // c[0] is the constant term and c[3] the cubic one.
    return c[3] * x * x * x + c[2] * x * x + c[1] * x + c[0];
}

// The pixel row of `value` on a scale from 0 (bottom) to `top`.
int RowOf(double value, double top, int height) {
    // 0 maps to the bottom row `height` and `top` to row 0. With height 100 and top 1500, 750 maps
    // to row 50. Callers pass only a positive `top`.
    return height - RoundPx(height * value / top);
}

// The channel axis under the regression view, the energy axis (circles) at
// its left and the relative FWHM axis (squares) at its right.
void DrawRegressionAxes(const TCalibrationTool& tool, QPainter& canvas, int W, int outerHeight,
                        int H, int size, double offset, double eMax, double fMax) {
    const char separator = tool.DecimalSeparator;
    // Allows about one channel tick per 60 pixels and one vertical tick per 28, at least one each.
    // The vertical axes start at row H with a negative scale, so values grow upward as in RowOf.
    const int maxX = std::max(1, W / 60);
    const double channelStep = NiceTickStep(size, maxX);
    DrawBottomAxis(canvas, QRect(0, 0, W, outerHeight),
                   AxisOfTicks(LinearTicks(offset, offset + size, maxX), channelStep, offset, 0,
                               static_cast<double>(W) / size, separator,
                               QCoreApplication::translate("Plots", "channel")));
    const int maxY = std::max(1, H / 28);
    const QRect area(0, 0, W, H);
    // An axis is drawn only when its largest value is positive, which keeps -H / eMax and -H /
    // fMax finite.
    if (eMax > 0) {
        DrawLeftAxis(canvas, area,
                     AxisOfTicks(LinearTicks(0, eMax, maxY), NiceTickStep(eMax, maxY), 0, H,
                                 -H / eMax, separator,
                                 QCoreApplication::translate("Plots", "energy, keV (circles)")));
    }
    if (fMax > 0) {
        DrawRightAxis(canvas, area,
                      AxisOfTicks(LinearTicks(0, fMax, maxY), NiceTickStep(fMax, maxY), 0, H,
                                  -H / fMax, separator,
                                  QCoreApplication::translate("Plots", "FWHM, % (squares)")));
    }
}

} // namespace

void DrawToolSpectrum(const TCalibrationTool& tool, bool logView, int selectedPoint,
                      QPainter& canvas, const QRect& rect) {
    TViewPainter view(canvas, rect);
    const int W = rect.width();
    const int H = rect.height();
    DrawBox(canvas, 0, 0, W, H, Grey, White);
    // The ROI band is drawn first so the bars stand over it.
    DrawBox(canvas, RoundPx(tool.Marker1 * tool.Zoom), 0, RoundPx(tool.Marker2 * tool.Zoom), H,
            Grey, Silver);

    const TChannelMaximum max = FindMaximum(tool.Spectrum);
    // A negative index means no channel was found as a maximum. Per the header, the view then
    // keeps only the box and the band.
    if (max.Index < 0) {
        return;
    }
    double scale = max.Value;
    if (logView) {
        // Example: a maximum of 10000 gives scale 4, so a count of 100 draws a bar H / 2 high. A
        // maximum below 1 uses scale 1 instead of a log10 that is zero or negative.
        scale = max.Value >= 1 ? std::log10(static_cast<double>(max.Value)) : 1;
    }

    // One bar per channel from the bottom row H, its top at H - h: a line
    // whose end pixel is not drawn, or a rectangle when a channel is wider
    // than a pixel. Channels right of the view are not visited.
    QVector<QLine> lines;
    QVector<QRect> boxes;
    const int n = UsableChannels(tool.Spectrum);
    const double zoom = tool.Zoom;
    double running = 0;
    int x = 0;
    // x is rounded from the running total of zoom, not from summed rounded steps, so rounding does
    // not add up across channels.
    for (int i = 0; i < n && x < W; ++i) {
        const double count = tool.Spectrum.Channels[i];
        int h = 0;
        if (!logView) {
            h = RoundPx(count * H / scale);
        } else if (count >= 2 && scale > 0) {
            h = RoundPx(std::log10(count) * H / scale);
        }
        if (zoom > 1) {
            const int x2 = RoundPx(x + zoom);
            const int top = std::min(H, H - h);
            const int bottom = std::max(H, H - h);
            // QRect's outline reaches one pixel past its width and height, so one is taken off
            // each to keep the box within columns x .. x2 - 1. The min and max keep the height
            // positive when h is negative.
            if (x2 > x && bottom > top) {
                boxes << QRect(x, top, x2 - x - 1, bottom - top - 1);
            }
        } else if (h >= 2) {
            // Bars under 2 pixels are not drawn in line mode.
            lines << QLine(x, H - 1, x, H - h + 1);
        }
        running += zoom;
        x = RoundPx(running);
    }
    canvas.setPen(PenOf(Black, 1));
    if (!lines.isEmpty()) {
        canvas.drawLines(lines);
    }
    if (!boxes.isEmpty()) {
        canvas.setBrush(Silver);
        canvas.drawRects(boxes);
        canvas.setBrush(Qt::NoBrush);
    }

    for (const TPlotPoint& p : PlotPoints(tool, selectedPoint)) {
        // Point positions are absolute channels; the spectrum's Offset brings them to the view's
        // first channel.
        const int px = RoundPx((p.Position - tool.Spectrum.Offset) * zoom);
        FullHeightLine(canvas, px, H, p.Selected ? 2 : 1, p.Selected ? Red : Blue);
    }
}

bool ToolPeakShown(const TCalibrationTool& tool) {
    return tool.PeakShown();
}

void DrawToolPeak(const TCalibrationTool& tool, QPainter& canvas, const QRect& rect) {
    TViewPainter view(canvas, rect);
    const int W = rect.width();
    const int H = rect.height();
    DrawBox(canvas, 0, 0, W, H, Grey, White);
    if (!ToolPeakShown(tool)) {
        return;
    }
    const double maxGross = FindMaximum(tool.Roi).Value;
    const double maxNet = FindMaximum(tool.NetRoi).Value;
    const int n = UsableChannels(tool.Roi);
    // Integer width per channel. With W = 200 and a 30-channel ROI each bar is 6 pixels, leaving
    // 20 pixels free on the right. ToolPeakShown has already ruled out an empty ROI.
    const int w = W / tool.Roi.Size;
    if (w > 0) {
        const bool outlined = w >= 4;
        for (int i = 0; i < n; ++i) {
            const int x = i * w;
            if (maxGross > 0) {
                const int gross = RoundPx(tool.Roi.Channels[i] * H / maxGross);
                DrawBox(canvas, x, H, x + w, H - gross, outlined ? Black : Grey, Grey);
            }
            // ToolPeakShown guarantees a positive net maximum, so this division is always defined.
            const int net = RoundPx(tool.NetRoi.Channels[i] * H / maxNet);
            DrawBox(canvas, x, H, x + w, H - net, outlined ? Black : Blue, Blue);
        }
    }
    // Mean counts in ROI channels, so it is scaled by the same bar width w.
    FullHeightLine(canvas, RoundPx(w * tool.Mean), H, 1, Red);

    double peak = GaussDensity(tool.Mean, tool.Sigma, tool.Mean);
    // A zero height at Mean would give a division by zero, so 1 is used instead.
    if (peak == 0) {
        peak = 1;
    }
    QPolygon curve;
    // Samples the Gaussian every 0.1 Sigma from -2.5 Sigma on, in the same ROI channel units as
    // the bars.
    for (double t = -2.5; t < 2.5; t += 0.1) {
        const double position = t * tool.Sigma + tool.Mean;
        const double value = GaussDensity(tool.Mean, tool.Sigma, position);
        curve << QPoint(RoundPx(w * position), H - RoundPx(H * value / peak));
    }
    canvas.setPen(PenOf(Red, 2));
    canvas.drawPolyline(curve);
}

void DrawRegression(const TCalibrationTool& tool, int selectedPoint, QPainter& canvas,
                    const QRect& rect, bool axes) {
    TViewPainter view(canvas, rect);
    const int W = rect.width();
    // With axes the points and curves stand on the channel axis' strip.
    const int H = axes ? rect.height() - BottomAxisHeight(canvas.fontMetrics()) : rect.height();
    DrawBox(canvas, 0, 0, W, rect.height(), Grey, White);
    const int size = tool.Spectrum.Size;
    if (tool.Points.empty() || size <= 0) {
        return;
    }
    const double offset = tool.Spectrum.Offset;
    const std::vector<TPlotPoint> points = PlotPoints(tool, selectedPoint);

    double largestEnergy = 0;
    double largestFwhm = 0;
    for (const TPlotPoint& p : points) {
        largestEnergy = std::max(largestEnergy, p.Energy);
        if (const auto f = RelativeFwhm(p.Sigma, p.Position)) {
            largestFwhm = std::max(largestFwhm, *f);
        }
    }
    // A largest energy of 1000 keV gives a scale of 1500, so that point's circle sits at row H /
    // 3, two thirds of the way up.
    const double eMax = 1.5 * largestEnergy;
    const double fMax = 1.2 * largestFwhm;
    if (axes && H > 0) {
        DrawRegressionAxes(tool, canvas, W, rect.height(), H, size, offset, eMax, fMax);
    }

    canvas.setBrush(White);
    for (const TPlotPoint& p : points) {
        canvas.setPen(p.Selected ? PenOf(Red, 2) : PenOf(Blue, 1));
        // x uses the same offset and size as the channel axis, so circles and squares line up with
        // its ticks.
        const int x = RoundPx(W * (p.Position - offset) / size);
        if (eMax > 0) {
            // A 6 x 6 circle centred on the point, filled white by the brush set above.
            canvas.drawEllipse(QRect(x - 3, RowOf(p.Energy, eMax, H) - 3, 6, 6));
        }
        const auto f = RelativeFwhm(p.Sigma, p.Position);
        if (f && fMax > 0) {
            canvas.drawRect(QRect(x - 3, RowOf(*f, fMax, H) - 3, 6, 6));
        }
    }
    canvas.setBrush(Qt::NoBrush);
    // The fitted curves are drawn only from two points on.
    if (tool.Points.size() < 2) {
        return;
    }

    canvas.setPen(PenOf(Black, 1));
    // Never more vertices than CalChannels, even if Size is larger.
    const int channels = std::min(size, CalChannels);
    if (eMax > 0) {
        const TPolynomCoefficients& c = tool.Coefficients[EvsCh];
        QPolygon curve;
        for (int j = 0; j < channels; ++j) {
            const double e = Cubic(c, j + offset);
            curve << QPoint(RoundPx(static_cast<double>(W) * j / size), RowOf(e, eMax, H));
        }
        canvas.drawPolyline(curve);
    }
    if (fMax > 0) {
        const TPolynomCoefficients& s = tool.Coefficients[SvsCh];
        QPolygon curve;
        // Starts at j = 1. ch is 0 only when offset is negative, and that vertex is skipped to
        // avoid dividing by zero.
        for (int j = 1; j < channels; ++j) {
            const double ch = j + offset;
            if (ch == 0) {
                continue; // no relative width at channel 0
            }
            const double f = Cubic(s, ch) * FwhmPercentFactor / ch;
            curve << QPoint(RoundPx(static_cast<double>(W) * j / size), RowOf(f, fMax, H));
        }
        canvas.drawPolyline(curve);
    }
}
