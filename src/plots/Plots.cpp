/*
 * Draws the spectrum as bars with peak markers and optional axes, the ROI plot, the trapezoid and
 * doublet fit plots, and a crossed-out message box. It also maps between pixel columns and
 * channels, zooms views, finds the peak marker nearest a pixel and formats the cursor readout.
 * SpectrumGrid is the shared mapping: the bar plot, the energy axis, cursor positions, zooming and
 * marker picking all derive from it. They therefore agree only when given the same channel count,
 * view and width. Each drawing entry point wraps the painter in TPlotPainter, which restores its
 * state once drawing ends.
 */
#include "plots/Plots.h"
#include "plots/PixelDrawing.h"
#include "plots/PlotAxes.h"

#include "analysis/CalibrationFunctions.h"
#include "core/NumberFormat.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPen>
#include <QPoint>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Starting values of the minimum and maximum searches.
constexpr double NoMinimum = 1e12;
// When no value is seen, min stays above max; FitScale checks that case, and the bar and ROI plots
// turn it into a message.
constexpr double NoMaximum = -1e12;

// The trapezoid and doublet ranges are clipped to these channels; a result
// of a spectrum of at most 4096 channels never reaches beyond them.
constexpr std::int64_t FirstPlotChannel = -MaxChannels;
constexpr std::int64_t LastPlotChannel = 2 * MaxChannels - 1;

// Right and Bottom are exclusive edges (Left + W, Top + H), so the last pixel column is Right - 1.
struct TFrame {
    int Left, Top, Right, Bottom, W, H;
};

TFrame FrameOf(const QRect& r) {
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height(), r.width(), r.height()};
}

// The pixel columns (or rows) of a line `width` pixels wide through position
// p: from p - width / 2 on, so that a 1-pixel line lies on p itself.
int WideStart(int p, int width) {
    // Example: width 3 at p = 10 covers 9 .. 11, and width 2 covers 9 and 10.
    return p - width / 2;
}

// Vertical line from (x, y1) towards (x, y2): the start pixel is drawn, the
// end pixel is not (a line from Top to Bottom covers the rectangle's rows).
void VLine(QPainter& canvas, int x, int y1, int y2, int width, const QColor& colour) {
    width = std::max(width, 1);
    const int x1 = WideStart(x, width);
    if (y1 <= y2) {
        FillPixels(canvas, x1, y1, x1 + width, y2, colour);
    } else {
        // Drawn upward, the rows are y2 + 1 through y1. For example, VLine(x, Bottom - 1, Top - 1)
        // covers Top through Bottom - 1.
        FillPixels(canvas, x1, y2 + 1, x1 + width, y1 + 1, colour);
    }
}

// Horizontal line from (x1, y) to (x2, y), x1 <= x2, end pixel not drawn.
void HLine(QPainter& canvas, int x1, int x2, int y, int width, const QColor& colour) {
    width = std::max(width, 1);
    const int y1 = WideStart(y, width);
    FillPixels(canvas, x1, y1, x2, y1 + width, colour);
}

// A 1-pixel line between two points, both drawn.
void Line(QPainter& canvas, QPoint from, QPoint to, const QColor& colour) {
    QPen pen(colour);
    pen.setWidth(1);
    // The square cap is what makes the end pixel drawn too.
    pen.setCapStyle(Qt::SquareCap);
    canvas.setPen(pen);
    canvas.drawLine(from, to);
}

// White fill and black 1-pixel outline of the whole plot rectangle.
void DrawCommonFrame(QPainter& canvas, const TFrame& f) {
    DrawBox(canvas, f.Left, f.Top, f.Right, f.Bottom, Black, White);
}

// Prepares the painter for exact pixels; the caller's state is restored by
// the destructor.
class TPlotPainter {
public:
    // Antialiasing is turned off so that the filled rectangles and 1-pixel lines land on whole
    // pixels. Pens and fonts set by the plots are undone by restore().
    explicit TPlotPainter(QPainter& canvas) : Canvas(canvas) {
        Canvas.save();
        Canvas.setRenderHint(QPainter::Antialiasing, false);
        Canvas.setRenderHint(QPainter::TextAntialiasing, false);
        Canvas.setBrush(Qt::NoBrush);
    }
    ~TPlotPainter() { Canvas.restore(); }
    TPlotPainter(const TPlotPainter&) = delete;
    TPlotPainter& operator=(const TPlotPainter&) = delete;

private:
    QPainter& Canvas;
};

// Writes `text` with its top-left corner at (x, y) in the given colour.
void DrawTextAt(QPainter& canvas, int x, int y, const QString& text, const QColor& colour) {
    canvas.setPen(colour);
    canvas.drawText(QPoint(x, y + canvas.fontMetrics().ascent()), text);
}

void DrawMessage(QPainter& canvas, const TFrame& f, const QString& text) {
    DrawCommonFrame(canvas, f);
    if (f.W > 0 && f.H > 0) {
        // The two diagonals join the frame's corner pixels; Right - 1 and Bottom - 1 are its last
        // column and row.
        Line(canvas, QPoint(f.Left, f.Top), QPoint(f.Right - 1, f.Bottom - 1), Black);
        Line(canvas, QPoint(f.Left, f.Bottom - 1), QPoint(f.Right - 1, f.Top), Black);
    }
    if (!text.isEmpty()) {
        const QFontMetrics metrics = canvas.fontMetrics();
        const int width = metrics.horizontalAdvance(text);
        const int height = metrics.height();
        // The text is centred across the frame, with its top one font height plus one pixel below
        // the frame's top edge.
        DrawTextAt(canvas, f.Left + (f.W - width) / 2, f.Top + height + 1, text, Black);
    }
}

// The channel value ch of the spectrum, or false when ch is not one of its
// channels or the value is not finite.
bool SpectrumValue(const TSpectrum& spectrum, std::int64_t ch, double& value) {
    if (ch < 0 || ch >= UsableChannels(spectrum)) {
        return false;
    }
    value = spectrum.Channel[ch];
    // A non-finite value counts as missing, which breaks the spectrum polyline at that channel.
    return std::isfinite(value);
}

// Half of a plot range: Round(factor * sigma), 0 for a width that is not a
// positive finite number, at most 4096 channels.
std::int64_t HalfRange(double sigma, double factor) {
    if (!(sigma > 0) || !std::isfinite(sigma)) {
        return 0;
    }
    // Example: sigma 3.2 with factor 5 gives Round(16) = 16 channels on each side.
    return std::min<std::int64_t>(Round(factor * sigma), MaxChannels);
}

TPlotRange ClipRange(std::int64_t lo, std::int64_t hi) {
    lo = std::clamp(lo, FirstPlotChannel, LastPlotChannel);
    // hi is clamped to at least lo, so every range holds a channel (First <= Last). Channels below
    // 0 stay in the range but are skipped later by SpectrumValue.
    hi = std::clamp(hi, lo, LastPlotChannel);
    return {static_cast<int>(lo), static_cast<int>(hi)};
}

// exp(-0.5 ((ch - centre) / sigma)^2) * area / (2.5066 sigma) in single
// precision; 0 for a width that is not a positive finite number.
float Gaussian(std::int64_t ch, double centre, double sigma, double area) {
    if (!(sigma > 0) || !std::isfinite(sigma)) {
        return 0;
    }
    const double z = (static_cast<double>(ch) - centre) / sigma;
    // 2.5066 is √(2π), so the values over all channels add up to about `area`.
    return static_cast<float>(std::exp(-0.5 * z * z) * area / (2.5066 * sigma));
}

// The fitted curves of a trapezoid or doublet plot, one value per channel of
// the range, with the colour of each curve. Curves marked `FromZero` are drawn
// from 0 instead of the plot's minimum.
struct TCurve {
    QColor Colour;
    bool FromZero = false;
    bool InRange = false; // takes part in the vertical range
    std::vector<float> Values;
};

struct TFitScale {
    double Min = 0;
    double XScale = 0, YScale = 0;
};

// The vertical range of the spectrum and the in-range curves over the plot
// range and the scales of both axes. A range of less than one count after
// rounding (Round(1.1 * (max - min)) <= 0) is drawn with a divisor of 1.
TFitScale FitScale(const TSpectrum& spectrum, const TPlotRange& range,
                   const std::vector<TCurve>& curves, const TFrame& f) {
    double min = NoMinimum, max = NoMaximum;
    for (std::int64_t ch = range.First; ch <= range.Last; ++ch) {
        double v = 0;
        if (SpectrumValue(spectrum, ch, v)) {
            min = std::min(min, v);
            max = std::max(max, v);
        }
    }
    for (const TCurve& curve : curves) {
        if (!curve.InRange) {
            continue;
        }
        for (float value : curve.Values) {
            if (std::isfinite(value)) {
                min = std::min(min, static_cast<double>(value));
                max = std::max(max, static_cast<double>(value));
            }
        }
    }
    // Example: min 100 and max 600 give a divisor of 550, so the highest value rises 500 / 550 of
    // the height above the minimum. When nothing was found, min - max is negative and the divisor
    // falls back to 1.
    std::int64_t divisor = Round(1.1 * (max - min));
    if (divisor <= 0) {
        divisor = 1;
    }
    if (min > max) {
        min = 0; // nothing to draw against
    }
    TFitScale scale;
    scale.Min = min;
    scale.YScale = f.H / static_cast<double>(divisor);
    // Pixels per channel. Example: 33 channels over 330 pixels gives 10.
    scale.XScale = f.W / static_cast<double>(range.Last - range.First + 1);
    return scale;
}

int PlotX(const TFrame& f, const TFitScale& s, const TPlotRange& range, double ch) {
    // Channel First lies on Left. Channel Last lies one channel width short of Right.
    return f.Left + RoundPx((ch - range.First) * s.XScale);
}

// Draws the points as a polyline, broken where a value is missing.
class TPolyline {
public:
    TPolyline(QPainter& canvas, const QColor& colour) : Canvas(canvas), Colour(colour) {}
    ~TPolyline() { Flush(); }
    TPolyline(const TPolyline&) = delete;
    TPolyline& operator=(const TPolyline&) = delete;

    void Add(int x, int y) { Points.emplace_back(x, y); }
    void Break() { Flush(); }

private:
    // A segment of a single point draws nothing.
    void Flush() {
        if (Points.size() >= 2) {
            QPen pen(Colour);
            pen.setWidth(1);
            // The pen stays on the painter after drawing; TPlotPainter restores it at the end.
            Canvas.setPen(pen);
            Canvas.drawPolyline(Points.data(), static_cast<int>(Points.size()));
        }
        Points.clear();
    }

    QPainter& Canvas;
    QColor Colour;
    std::vector<QPoint> Points;
};

void DrawSpectrumLine(QPainter& canvas, const TSpectrum& spectrum, const TPlotRange& range,
                      const TFitScale& s, const TFrame& f) {
    TPolyline line(canvas, Black);
    for (std::int64_t ch = range.First; ch <= range.Last; ++ch) {
        double v = 0;
        if (SpectrumValue(spectrum, ch, v)) {
            // The value s.Min maps to f.Top + f.H, and larger values rise by YScale pixels per
            // count.
            line.Add(PlotX(f, s, range, static_cast<double>(ch)),
                     f.Top + f.H - RoundPx((v - s.Min) * s.YScale));
        } else {
            line.Break();
        }
    }
}

void DrawCurve(QPainter& canvas, const TCurve& curve, const TPlotRange& range, const TFitScale& s,
               const TFrame& f) {
    TPolyline line(canvas, curve.Colour);
    // Curves from zero (the Gaussians) do not set the scale. They stand on the zero line even when
    // the spectrum's minimum lies higher.
    const double base = curve.FromZero ? 0.0 : s.Min;
    for (std::size_t i = 0; i < curve.Values.size(); ++i) {
        const double v = curve.Values[i];
        if (std::isfinite(v)) {
            // Value i belongs to channel range.First + i, in the same order in which the plots
            // fill their curves.
            line.Add(PlotX(f, s, range, static_cast<double>(range.First + static_cast<int>(i))),
                     f.Top + f.H - RoundPx((v - base) * s.YScale));
        } else {
            line.Break();
        }
    }
}

// The vertical marker line and the name of one doublet peak.
void DrawDoubletLabel(QPainter& canvas, const TFrame& f, int x, int width, const QString& label,
                      const QColor& colour) {
    // Running from Bottom - 1 up to Top - 1, the line covers every row of the frame.
    VLine(canvas, x, f.Bottom - 1, f.Top - 1, width, colour);
    const QFontMetrics metrics = canvas.fontMetrics();
    DrawTextAt(canvas, x - metrics.horizontalAdvance(label) / 2,
               f.Top + RoundPx(0.2 * metrics.height()), label, colour);
}

// Resolves a view against a spectrum of `channels` channels.
void ViewChannels(const TSpectrumView& view, int channels, int& first, int& last) {
    // Example: with 4096 channels, First 5000 becomes 4095, and a Last of 100 (now below first)
    // becomes 4095. With no channels, first is 0 and last is -1.
    first = std::clamp(view.First, 0, std::max(channels - 1, 0));
    last = view.Last < first || view.Last >= channels ? channels - 1 : view.Last;
}

// The view of `count` channels (at least MinViewChannels, at most the whole
// spectrum) from about `first` on, kept within the spectrum; the default
// view when it covers the whole spectrum.
TSpectrumView ViewOf(double first, double count, int channels, const TSpectrumView& from) {
    TSpectrumView view;
    view.Axes = from.Axes;
    view.FillWidth = from.FillWidth;
    // A spectrum of fewer channels than MinViewChannels is shown whole.
    const std::int64_t n = std::clamp<std::int64_t>(
        Round(count), std::min(MinViewChannels, channels), std::max(channels, 0));
    // Only Axes and FillWidth are carried over into the whole-spectrum view.
    if (n >= channels) {
        return view;
    }
    // The start is kept so that all n channels lie inside the spectrum.
    const std::int64_t start = std::clamp<std::int64_t>(Round(first), 0, channels - n);
    view.First = static_cast<int>(start);
    view.Last = static_cast<int>(start + n - 1);
    return view;
}

} // namespace

TAxis SpectrumEnergyAxis(const TSampleFile& sample, const TSpectrumGrid& grid, int left) {
    const TSpectrum& spectrum = sample.Sample.Spectrum;
    const TEnergyCalibration& ecal = sample.Calibration.ECal;
    // About one tick per 70 pixels.
    const int maxTicks = std::max(1, grid.Width / 70);
    const int lastChannel = grid.First + grid.Count - 1;
    double e1 = 0, e2 = 0;
    // Energy ticks are used only when both ends of the view calibrate and span at least 1 keV.
    // Otherwise the axis counts channels.
    const bool energies =
        ChannelToEnergy(spectrum.Size, spectrum.Offset, ecal, e1, grid.First) == EnergyFound &&
        ChannelToEnergy(spectrum.Size, spectrum.Offset, ecal, e2, lastChannel) == EnergyFound &&
        e2 - e1 >= 1;
    const char separator = LocaleDecimalSeparator();
    if (!energies) {
        const double step = std::max(1.0, NiceTickStep(lastChannel - grid.First, maxTicks));
        TAxis axis;
        axis.Unit = QCoreApplication::translate("Plots", "channel");
        // Ticks start at the first multiple of the step at or after the view's first channel.
        for (double t = std::ceil(grid.First / step) * step; t <= lastChannel; t += step) {
            axis.Marks.push_back(
                {left + RoundPx(GridPixel(grid, t)), TickLabel(t, step, separator)});
        }
        return axis;
    }
    const double step = std::max(1.0, NiceTickStep(e2 - e1, maxTicks));
    TAxis axis;
    axis.Unit = QCoreApplication::translate("Plots", "keV");
    // Whole keV within the int range the calibration takes; a counted loop,
    // so that a step lost in the rounding of a huge energy cannot stall it.
    const double last = std::min(e2, static_cast<double>(std::numeric_limits<int>::max()));
    const double first = std::ceil(e1 / step);
    // At most maxTicks + 2 ticks.
    for (int k = 0; k <= maxTicks + 1 && (first + k) * step <= last; ++k) {
        const double e = (first + k) * step;
        double c = 0;
        // An energy for which EnergyToChannel returns true gets no mark. The channel found is
        // shifted by the offset into the spectrum's own indexing.
        if (EnergyToChannel(static_cast<int>(e), ecal, spectrum.Size, c)) {
            continue;
        }
        axis.Marks.push_back(
            {left + RoundPx(GridPixel(grid, c - spectrum.Offset)), TickLabel(e, step, separator)});
    }
    return axis;
}

namespace {

// The counts axis of a spectrum plot whose bars run from `scaleMin` (a
// logarithm in log view) at the bottom of `f` with `scale` pixels per unit.
TAxis CountsAxis(double countsMin, double countsMax, bool logView, double scaleMin, double scale,
                 const TFrame& f) {
    // About one tick per 28 pixels.
    const int maxTicks = std::max(1, f.H / 28);
    const char separator = LocaleDecimalSeparator();
    TAxis axis;
    axis.Unit = QCoreApplication::translate("Plots", "counts");
    if (!logView) {
        const double step = NiceTickStep(countsMax - countsMin, maxTicks);
        for (double t : LinearTicks(countsMin, countsMax, maxTicks)) {
            axis.Marks.push_back(
                {f.Bottom - RoundPx((t - scaleMin) * scale), TickLabel(t, step, separator)});
        }
        return axis;
    }
    // top is the count that lies on the top edge, 10 to the power of the log at the bottom plus
    // the decades that fit the height.
    const double top = std::pow(10.0, scaleMin + f.H / scale);
    for (double t : LogTicks(std::max(1.0, countsMin), top, maxTicks)) {
        axis.Marks.push_back(
            {f.Bottom - RoundPx((std::log10(t) - scaleMin) * scale), TickLabel(t, 1, separator)});
    }
    return axis;
}

} // namespace

TSpectrumGrid SpectrumGrid(int channels, const TSpectrumView& view, int width) {
    TSpectrumGrid grid;
    grid.Width = std::max(width, 0);
    if (channels <= 0) {
        return grid;
    }
    int first = 0, last = 0;
    ViewChannels(view, channels, first, last);
    grid.First = first;
    grid.Count = last - first + 1;
    // Integer division gives 0 when there are more channels than pixels, which selects the
    // fractional mapping.
    grid.BarWidth = grid.Width / grid.Count;
    // Whole-pixel bars that leave more than a tenth of the width empty are
    // stretched over it when the view asks for that.
    if (view.FillWidth && 10 * static_cast<std::int64_t>(grid.BarWidth) * grid.Count <
                              9 * static_cast<std::int64_t>(grid.Width)) {
        grid.BarWidth = 0;
    }
    return grid;
}

double GridPixel(const TSpectrumGrid& grid, double channel) {
    if (grid.Count <= 0) {
        return 0;
    }
    const double perChannel =
        grid.BarWidth >= 1 ? grid.BarWidth : static_cast<double>(grid.Width) / grid.Count;
    return (channel - grid.First) * perChannel;
}

std::int64_t GridChannel(const TSpectrumGrid& grid, int x) {
    if (grid.Count <= 0 || grid.Width <= 0) {
        return -1;
    }
    // x is divided by the pixels per channel and rounded to the nearest whole channel. Example:
    // with 4-pixel bars, x = 5 gives channel First + 1, and x = 7 gives First + 2.
    const std::int64_t k = grid.BarWidth >= 1
                               ? Round(static_cast<double>(x) / grid.BarWidth)
                               : Round(static_cast<double>(x) * grid.Count / grid.Width);
    return grid.First + k;
}

TSpectrumView ZoomedToPixels(const TSpectrumView& view, int channels, int width, int x1, int x2) {
    const TSpectrumGrid grid = SpectrumGrid(channels, view, width);
    if (grid.Count <= 0) {
        return view;
    }
    // The first channel drawn on the left pixel, the last on the right one.
    const std::int64_t lastShown = grid.First + grid.Count - 1;
    // Pixels left of the grid count as pixel 0.
    const std::int64_t left = std::max(std::min(x1, x2), 0);
    const std::int64_t right = std::max(std::max(x1, x2), 0);
    std::int64_t from = 0, to = 0;
    if (grid.BarWidth >= 1) {
        // Integer division finds the bar that holds each pixel.
        from = grid.First + left / grid.BarWidth;
        to = grid.First + right / grid.BarWidth;
    } else if (grid.Count <= grid.Width) {
        // Stretched bars: the channels whose bars hold the two pixels.
        from = grid.First + left * grid.Count / grid.Width;
        to = grid.First + right * grid.Count / grid.Width;
    } else {
        // With more channels than pixels, from is the first channel starting at or after pixel
        // left, and to is the last channel before pixel right + 1. Example: 1000 channels over 100
        // pixels map pixels 10 .. 19 to First + 100 .. First + 199.
        from = grid.First + (left * grid.Count + grid.Width - 1) / grid.Width;
        to = grid.First + ((right + 1) * grid.Count + grid.Width - 1) / grid.Width - 1;
    }
    const double a = static_cast<double>(std::min(from, lastShown));
    const double b = static_cast<double>(std::clamp(to, std::min(from, lastShown), lastShown));
    // Too few channels: as many as needed about their middle.
    const double count = std::max(b - a + 1, static_cast<double>(MinViewChannels));
    return ViewOf((a + b) / 2 - (count - 1) / 2, count, channels, view);
}

TSpectrumView ZoomedAround(const TSpectrumView& view, int channels, int width, int x,
                           double factor) {
    const TSpectrumGrid grid = SpectrumGrid(channels, view, width);
    if (grid.Count <= 0 || grid.Width <= 0 || !(factor > 0) || !std::isfinite(factor)) {
        return view;
    }
    // The channel under x and its place in the view, kept through the zoom.
    const double fraction = std::clamp(static_cast<double>(x) / grid.Width, 0.0, 1.0);
    // Example: a view of 0 .. 999 zoomed by 0.5 at a quarter of the width gives anchor 250 and
    // count 500. The new view starts at 250 - 125 = 125, so channel 250 stays at a quarter.
    const double anchor = grid.First + fraction * grid.Count;
    const double count =
        std::clamp(grid.Count * factor, static_cast<double>(std::min(MinViewChannels, channels)),
                   static_cast<double>(channels));
    return ViewOf(anchor - fraction * count, count, channels, view);
}

int PeakMarkerNear(const TSampleFile& sample, const TSpectrumView& view, int width, int x,
                   int tolerance) {
    if (!IsTrue(sample.Valid)) {
        return -1;
    }
    const TSpectrum& spectrum = sample.Sample.Spectrum;
    const TSpectrumGrid grid = SpectrumGrid(UsableChannels(spectrum), view, width);
    int best = -1;
    // Only peaks within `tolerance` pixels can win. With equal distances, the strict test keeps
    // the lower index.
    int bestDistance = tolerance + 1;
    for (int i = 0; i < UsablePeaks(sample.PeakList); ++i) {
        double c = 0;
        if (EnergyToChannel(sample.PeakList.Peak[i].Energy, sample.Calibration.ECal, spectrum.Size,
                            c)) {
            continue;
        }
        // x is measured from the grid's first pixel, without any frame offset.
        const int px = RoundPx(GridPixel(grid, c - spectrum.Offset));
        const int distance = std::abs(px - x);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

QColor PeakColor(int index) {
    static const QColor Palette[MaxPeaks] = {
        {255, 0, 0},   {0, 0, 255},   {0, 128, 0},     {255, 0, 255},
        {128, 0, 0},   {0, 255, 255}, {0, 255, 0},     {192, 220, 192},
        {0, 0, 128},   {128, 128, 0}, {128, 0, 128},   {166, 202, 240},
        {0, 128, 128}, {255, 255, 0}, {128, 128, 128}, {0, 0, 0},
    };
    // Indices without a palette entry are drawn black.
    if (index < 0 || index >= MaxPeaks) {
        return Black;
    }
    return Palette[index];
}

void DrawMessagePlot(QPainter& canvas, const QRect& rect, const QString& text) {
    TPlotPainter state(canvas);
    DrawMessage(canvas, FrameOf(rect), text);
}

void DrawSpectrumPlot(const TSampleFile& sample, int selected, int markerMode, bool logView,
                      const QRect& rect, QPainter& canvas) {
    // The default view shows the whole spectrum.
    DrawSpectrumPlot(sample, selected, markerMode, logView, rect, canvas, TSpectrumView{});
}

void DrawSpectrumPlot(const TSampleFile& sample, int selected, int markerMode, bool logView,
                      const QRect& rect, QPainter& canvas, const TSpectrumView& view) {
    if (!IsTrue(sample.Valid)) {
        return;
    }
    TPlotPainter state(canvas);
    const TFrame outer = FrameOf(rect);
    DrawCommonFrame(canvas, outer);

    const TSpectrum& spectrum = sample.Sample.Spectrum;
    const TSpectrumGrid grid = SpectrumGrid(UsableChannels(spectrum), view, outer.W);
    const int n = grid.Count;
    double min = NoMinimum, max = NoMaximum;
    for (int i = grid.First; i < grid.First + n; ++i) {
        const double v = spectrum.Channel[i];
        min = std::min(min, v);
        max = std::max(max, v);
    }
    // A flat or empty view (where min stays above max) gets a message instead of bars.
    if (!(max - min > 0) || n == 0) {
        DrawMessage(canvas, outer, QStringLiteral("Invalid spectrum"));
        return;
    }
    const double countsMin = min, countsMax = max;
    if (logView) {
        // Example: counts 0 .. 1000 give min 0 and max 3, so the scale is a third of the height
        // per decade.
        max = max < 1 ? 1 : std::log10(max);
        min = min < 1 ? 0 : std::log10(min);
        if (!(max - min > 0)) {
            max = 1; // a largest value of exactly 1: one decade as for values below 1
        }
    }
    // With axes the bars stand on the energy axis' strip.
    TFrame f = outer;
    if (view.Axes) {
        // The bars and markers give up the bottom strip to the energy axis.
        f.H = std::max(0, outer.H - BottomAxisHeight(canvas.fontMetrics()));
        f.Bottom = f.Top + f.H;
    }
    const double scale = f.H / (max - min);

    for (int k = 0; k < n; ++k) {
        const double v = spectrum.Channel[grid.First + k];
        int h = 0;
        if (!logView) {
            // The smallest count in view draws a zero-height bar, which DrawBox leaves out.
            h = RoundPx((v - min) * scale);
        } else if (v >= 1) {
            // log10(v + 1) is used here, and counts below 1 draw no bar. Example: 99 counts with
            // max 3 reach two thirds of the height.
            h = RoundPx((std::log10(v + 1) - min) * scale);
        }
        int x1 = 0, x2 = 0;
        if (grid.BarWidth >= 1) {
            x1 = f.Left + k * grid.BarWidth;
            x2 = x1 + grid.BarWidth;
        } else {
            // Bar boundaries are at k × W / n, each bar at least one pixel wide. Example: W 1000
            // with n 400 puts bar 1 over pixels 2 .. 4.
            x1 = f.Left + static_cast<int>(static_cast<std::int64_t>(k) * f.W / n);
            x2 = std::max(x1 + 1,
                          f.Left + static_cast<int>(static_cast<std::int64_t>(k + 1) * f.W / n));
        }
        DrawBox(canvas, x1, f.Bottom - h, x2, f.Bottom, Black, White);
    }

    const TPeakList& list = sample.PeakList;
    const TEnergyCalibration ecal = sample.Calibration.ECal;
    const int size = spectrum.Size;
    const int offset = spectrum.Offset;
    // When the whole spectrum is shown, markers are not filtered by channel; the painter's clip
    // limits where they appear.
    const bool wholeSpectrum = grid.First == 0 && n == UsableChannels(spectrum);
    for (int i = 0; i < UsablePeaks(list); ++i) {
        double c = 0;
        if (EnergyToChannel(list.Peak[i].Energy, ecal, size, c)) {
            continue;
        }
        const double index = c - offset;
        if (!wholeSpectrum && (index < grid.First || index >= grid.First + n)) {
            continue;
        }
        const int x = f.Left + RoundPx(GridPixel(grid, index));
        if (markerMode == 1) {
            // Mode 1 colours each peak by its index, with a width of one pixel per 600 pixels of
            // frame width (at least 1).
            VLine(canvas, x, f.Top, f.Bottom, f.W / 600, PeakColor(i));
        } else if (i == selected) {
            VLine(canvas, x, f.Top, f.Bottom, 2, Red);
        } else {
            VLine(canvas, x, f.Top, f.Bottom, 1, Green);
        }
    }

    if (view.Axes) {
        // The energy axis is drawn across the whole rect, strip included. The counts axis is drawn
        // in the data area, with the same minimum and scale as the bars so that ticks and bars
        // line up.
        DrawBottomAxis(canvas, rect, SpectrumEnergyAxis(sample, grid, f.Left));
        DrawLeftAxis(canvas, QRect(f.Left, f.Top, f.W, f.H),
                     CountsAxis(countsMin, countsMax, logView, min, scale, f));
    }
}

void DrawRoiPlot(const TRoiArray& extract, const TRoiArray& smoothed,
                 const TRoiArray& secondDerivative, const QRect& rect, QPainter& canvas,
                 double /*sigmaFound*/, double expectedWidth, double centreOffset,
                 const TPeakEntry& /*peak*/, int count) {
    TPlotPainter state(canvas);
    const TFrame f = FrameOf(rect);
    DrawCommonFrame(canvas, f);

    // A count of 0 leaves min above max and reaches the message, before the division by n below.
    const int n = std::clamp(count, 0, RoiPoints);
    double min = NoMinimum, max = NoMaximum;
    for (int i = 0; i < n; ++i) {
        min = std::min(min, extract[i]);
        max = std::max(max, extract[i]);
    }
    if (!(max - min > 0)) {
        DrawMessage(canvas, f, QStringLiteral("No valid ROI"));
        return;
    }
    const double scale = f.H / (max - min);
    // Whole-pixel bars; pixels left over stay empty at the right.
    const int b = f.W / n;

    for (int i = 0; i < n; ++i) {
        const int h = RoundPx((extract[i] - min) * scale);
        const int x = f.Left + i * b;
        DrawBox(canvas, x, f.Bottom - h, x + b, f.Bottom, Black, Silver);
    }

    for (int i = 0; i < n; ++i) {
        // The smoothed data is drawn as 2-pixel red lines in the middle of each bar, with values
        // below the minimum drawn as zero height.
        const int h = std::max(RoundPx((smoothed[i] - min) * scale), 0);
        VLine(canvas, f.Left + i * b + b / 2, f.Bottom - h, f.Bottom, 2, Red);
    }

    double min2 = NoMinimum, max2 = NoMaximum;
    for (int i = 0; i < n; ++i) {
        min2 = std::min(min2, secondDerivative[i]);
        max2 = std::max(max2, secondDerivative[i]);
    }
    if (max2 - min2 > 0 && std::isfinite(max2 - min2)) {
        const double scale2 = f.H / (max2 - min2);
        // The second derivative has its own scale: max2 lies at Top and min2 at Bottom, so y0 is
        // the row of zero. Example: -3 .. 1 over 400 pixels gives 100 pixels per unit and y0 = Top
        // + 100.
        const int y0 = f.Top + RoundPx(max2 * scale2);
        HLine(canvas, f.Left, f.Right, y0, 1, Blue);
        for (int i = 0; i < n; ++i) {
            const int x = f.Left + i * b + b / 2 + 2;
            // Positive values rise from the zero line and negative ones hang below it, 2 pixels
            // right of the smoothed line.
            VLine(canvas, x, y0 - RoundPx(secondDerivative[i] * scale2), y0, 2, Blue);
        }
    } else {
        // A flat second derivative has no scale: only its zero line, centred.
        HLine(canvas, f.Left, f.Right, f.Top + f.H / 2, 1, Blue);
    }

    // The centre offset and widths are in channels, multiplied by the bar width. The outer lines
    // lie 1.25 expected widths on each side.
    VLine(canvas, f.Left + RoundPx(b * centreOffset), f.Top, f.Bottom, 2, Green);
    VLine(canvas, f.Left + RoundPx((centreOffset - 1.25 * expectedWidth) * b), f.Top, f.Bottom, 1,
          Green);
    VLine(canvas, f.Left + RoundPx((centreOffset + 1.25 * expectedWidth) * b), f.Top, f.Bottom, 1,
          Green);
}

TPlotRange TrapezoidPlotRange(const TTrapezoidResult& result) {
    const std::int64_t c = result.Geometry.CenterChannel;
    // Five sigmas on each side of the centre channel.
    const std::int64_t half = HalfRange(result.Geometry.Sigma, 5);
    return ClipRange(c - half, c + half);
}

TPlotRange DoubletPlotRange(const TDoubletResult& result) {
    const TDoubletSolution& s = result.Solution;
    const std::int64_t a = s.CenterA, b = s.CenterB;
    // The range runs from the lower centre minus 4 of its sigmas to the higher centre plus 4 of
    // its sigmas. Equal centres use the second branch.
    if (a < b) {
        return ClipRange(a - HalfRange(s.SigmaA, 4), b + HalfRange(s.SigmaB, 4));
    }
    return ClipRange(b - HalfRange(s.SigmaB, 4), a + HalfRange(s.SigmaA, 4));
}

void DrawTrapezoidPlot(const TSpectrum& spectrum, const TTrapezoidResult& result, QPainter& canvas,
                       const QRect& rect) {
    TPlotPainter state(canvas);
    const TFrame f = FrameOf(rect);
    const TTrapezoidGeometry g = result.Geometry;
    const TPlotRange range = TrapezoidPlotRange(result);

    // The fields are Colour, FromZero, InRange, Values. Only the sum sets the vertical range
    // together with the spectrum; the Gaussian and the straight line may leave the frame.
    TCurve gauss{Red, true, false, {}}, sum{Green, false, true, {}}, line{Maroon, false, false, {}};
    for (std::int64_t ch = range.First; ch <= range.Last; ++ch) {
        const float gv = Gaussian(ch, g.CenterChannel, g.Sigma, g.NetArea);
        const float lv = static_cast<float>(static_cast<double>(ch) * g.Slope + g.Intercept);
        gauss.Values.push_back(gv);
        line.Values.push_back(lv);
        sum.Values.push_back(gv + lv);
    }
    const std::vector<TCurve> curves{gauss, sum, line};
    // The scale must be known before anything is drawn, so the curves are all computed first.
    const TFitScale s = FitScale(spectrum, range, curves, f);

    DrawCommonFrame(canvas, f);
    const auto window = [&](int first, int last) {
        const int x1 = PlotX(f, s, range, first);
        const int x2 = PlotX(f, s, range, last);
        // Each window covers the channels from `first` up to the left edge of `last`, and lies
        // inside the frame's outline rows.
        DrawBox(canvas, x1, f.Top + 1, x2, f.Bottom - 1, Silver, Silver);
    };
    window(g.LeftFirst, g.LeftLast);
    // Windows come first so that the spectrum and the curves are drawn over them.
    window(g.RightFirst, g.RightLast);

    DrawSpectrumLine(canvas, spectrum, range, s, f);
    for (const TCurve& curve : curves) {
        DrawCurve(canvas, curve, range, s, f);
    }
}

void DrawDoubletPlot(const TSpectrum& spectrum, const TDoubletResult& result, QPainter& canvas,
                     const QRect& rect) {
    TPlotPainter state(canvas);
    const TFrame f = FrameOf(rect);
    const TDoubletSolution d = result.Solution;
    const TPlotRange range = DoubletPlotRange(result);

    TCurve gaussA{Red, true, false, {}}, gaussB{Blue, true, false, {}};
    TCurve sum{Green, false, true, {}}, line{Maroon, false, false, {}};
    for (std::int64_t ch = range.First; ch <= range.Last; ++ch) {
        const float a = Gaussian(ch, d.CenterA, d.SigmaA, d.AreaA);
        const float b = Gaussian(ch, d.CenterB, d.SigmaB, d.AreaB);
        const float lv = static_cast<float>(static_cast<double>(ch) * d.Slope + d.Intercept);
        gaussA.Values.push_back(a);
        gaussB.Values.push_back(b);
        line.Values.push_back(lv);
        sum.Values.push_back(a + b + lv);
    }
    const std::vector<TCurve> curves{gaussA, gaussB, sum, line};
    const TFitScale s = FitScale(spectrum, range, curves, f);

    DrawCommonFrame(canvas, f);
    DrawSpectrumLine(canvas, spectrum, range, s, f);
    for (const TCurve& curve : curves) {
        DrawCurve(canvas, curve, range, s, f);
    }

    // A plain face for the peak names; TPlotPainter restores the caller's font.
    QFont font = canvas.font();
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    canvas.setFont(font);
    const QString own = PeakNameToText(result.Peak);
    const QString partner = PeakNameToText(result.Partner);
    // The peak's own line is 3 pixels wide and its partner's 1 pixel. Any PairIndex other than 0
    // or 1 labels both lines with the partner's name, 1 pixel wide.
    const bool ownIsA = result.PairIndex == 0;
    const bool ownIsB = result.PairIndex == 1;
    DrawDoubletLabel(canvas, f, PlotX(f, s, range, d.CenterA), ownIsA ? 3 : 1,
                     ownIsA ? own : partner, Red);
    DrawDoubletLabel(canvas, f, PlotX(f, s, range, d.CenterB), ownIsB ? 3 : 1,
                     ownIsB ? own : partner, Blue);
}

void CursorPosition(const TSampleFile& sample, int boxWidth, int x, double& energy, int& channel) {
    // The default view covers the whole spectrum.
    CursorPosition(sample, TSpectrumView{}, boxWidth, x, energy, channel);
}

void CursorPosition(const TSampleFile& sample, const TSpectrumView& view, int boxWidth, int x,
                    double& energy, int& channel) {
    // An invalid sample gives channel 0. A valid one with no channels or no width gives channel
    // -1.
    if (!IsTrue(sample.Valid)) {
        energy = -1;
        channel = 0;
        return;
    }
    energy = -1;
    channel = -1;
    const TSpectrum& spectrum = sample.Sample.Spectrum;
    const TSpectrumGrid grid = SpectrumGrid(UsableChannels(spectrum), view, boxWidth);
    if (grid.Count == 0 || boxWidth <= 0) {
        return;
    }
    channel =
        static_cast<int>(std::clamp<std::int64_t>(GridChannel(grid, x), -PixelLimit, PixelLimit));
    double e = 0;
    // energy stays -1 when the calibration gives no energy for the channel.
    if (ChannelToEnergy(spectrum.Size, spectrum.Offset, sample.Calibration.ECal, e, channel) ==
        EnergyFound) {
        energy = e;
    }
}

QString CursorReadoutText(const TSampleFile& sample, bool backgroundBox, double energy,
                          int channel) {
    const TSpectrum& spectrum = sample.Sample.Spectrum;
    // Channels from Size + Offset on count as out of range.
    const int limit = spectrum.Size + spectrum.Offset;
    const bool hasEnergy = energy >= 0; // false for NaN as well
    const QString keV = hasEnergy ? QString::number(Round(energy)) + QStringLiteral(" keV") : "";
    if (backgroundBox) {
        // The background box needs both an energy and a channel in range.
        if (!hasEnergy || channel < 0 || channel >= limit) {
            return QStringLiteral("out of range");
        }
        return keV + QStringLiteral(" [") + QString::number(channel) + QStringLiteral("]");
    }
    QString text = hasEnergy ? keV : QStringLiteral("out of range");
    // Counts need a channel within both limits. Example: energy 661.6, channel 1322 and 45.4
    // counts read "662 keV, [1322], 45 cts".
    if (channel >= 0 && channel < limit && channel < UsableChannels(spectrum)) {
        const double count = spectrum.Channel[channel];
        text += QStringLiteral(", [") + QString::number(channel) + QStringLiteral("], ") +
                QString::number(Round(count)) + QStringLiteral(" cts");
    }
    return text;
}
