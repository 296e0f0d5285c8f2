/*
 * Draws the spectrum of the automatic calibration: one log-count bar per pixel column, a tick axis
 * underneath, and a coloured mark for each found line. With a successful result the x axis is
 * energy. The calibration maps energy to channel by a cubic, so channelAt evaluates it directly
 * and xOf inverts it by bisection. All drawing happens between a save and a restore of the
 * painter.
 */
#include "plots/AutoCalibrationPlot.h"

#include "plots/PixelDrawing.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace {

// Non-finite counts and counts up to 1 give 0, so they draw no bar and never raise the scale. For
// example, 1000 gives 3.
double Log(double v) {
    return std::isfinite(v) && v > 1 ? std::log10(v) : 0.0;
}

// Horner form of C0 + C1 x + C2 x² + C3 x³, taking an energy and giving a channel.
double ChannelOfEnergy(const TEnergyCalibration& e, double x) {
    const double c0 = e.C0, c1 = e.C1, c2 = e.C2, c3 = e.C3;
    return ((c3 * x + c2) * x + c1) * x + c0;
}

} // namespace

void DrawAutoCalibrationSpectrum(const std::vector<double>& counts, int offset,
                                 const TAutoCalibrationResult& result, QPainter& canvas,
                                 const QRect& rect) {
    canvas.save();
    canvas.setClipRect(rect);
    canvas.translate(rect.topLeft());
    const int w = rect.width();
    const int h = rect.height();
    canvas.fillRect(0, 0, w, h, White);
    canvas.setPen(Grey);
    canvas.drawRect(0, 0, w - 1, h - 1);
    const int n = static_cast<int>(counts.size());
    // A height under 20 leaves no room above the 16-pixel label strip, so only the frame is drawn.
    if (n <= 0 || w < 4 || h < 20) {
        canvas.restore();
        return;
    }
    const int axis = 16; // pixels below the plot for the tick labels
    const int plotH = h - axis;
    double top = 0;
    for (const double c : counts) {
        top = std::max(top, Log(c));
    }
    // x of pixel column -> channel; energy axis when calibrated.
    double eTop = 0;
    // Finds eTop, the energy where the cubic reaches the channel just past the spectrum. Take C1 =
    // 0.5, other terms 0, offset 0 and n = 1024. hi doubles 100, 200, ..., 3200, the first value
    // whose channel (1600) reaches 1024. Bisection then settles at 2048 keV. If eTop stays 0, the
    // channel axis is used as for a failed result.
    if (result.Ok) {
        const double end = offset + n;
        double lo = 0, hi = 100;
        while (ChannelOfEnergy(result.ECal, hi) < end && hi < 1e6) {
            hi *= 2;
        }
        for (int i = 0; i < 60; ++i) {
            const double mid = (lo + hi) / 2;
            (ChannelOfEnergy(result.ECal, mid) < end ? lo : hi) = mid;
        }
        eTop = lo;
    }
    // Takes the column centre. With w = 200, n = 1024 and offset 0, column 0 maps to channel 2.56.
    const auto channelAt = [&](int x) {
        const double f = (x + 0.5) / w;
        return eTop > 0 ? ChannelOfEnergy(result.ECal, f * eTop) : offset + f * n;
    };
    // Bisects over 0 .. eTop; channels outside that range end up at the left or right edge.
    const auto xOf = [&](double channel) {
        if (eTop > 0) {
            double lo = 0, hi = eTop;
            for (int i = 0; i < 50; ++i) {
                const double mid = (lo + hi) / 2;
                (ChannelOfEnergy(result.ECal, mid) < channel ? lo : hi) = mid;
            }
            return lo / eTop * w;
        }
        return (channel - offset) / n * w;
    };
    canvas.setPen(Blue);
    if (top > 0) {
        // The first and last columns are skipped so the bars leave the frame intact. The range
        // test also rejects NaN.
        for (int x = 1; x < w - 1; ++x) {
            const double entry = std::floor(channelAt(x)) - offset;
            if (!(entry >= 0 && entry < n)) {
                continue;
            }
            const double v = Log(counts[static_cast<std::size_t>(entry)]);
            // The largest value reaches row 3, leaving a small margin above the tallest bar.
            const int y = RoundPx(plotH - 1 - v / top * (plotH - 4));
            canvas.drawLine(x, plotH - 1, x, y);
        }
    }
    // Axis ticks.
    canvas.setPen(Black);
    canvas.drawLine(0, plotH, w, plotH);
    const double span = eTop > 0 ? eTop : n;
    // A power of two of at least 64 gives about 8 channel ticks. For n = 1024, 1024 / 8 = 128
    // gives 128; for n = 100 the step is 64.
    const double step = eTop > 0 ? 500 : std::max(64.0, std::pow(2, std::ceil(std::log2(n / 8.0))));
    for (double v = 0; v <= span; v += step) {
        const int x = RoundPx(v / span * w);
        canvas.drawLine(x, plotH, x, plotH + 3);
        const QString label = QString::number(static_cast<int>(v + (eTop > 0 ? 0 : offset))) +
                              (eTop > 0 ? QStringLiteral(" keV") : QString());
        // A label that would run past the right edge is left out.
        if (x + 2 + canvas.fontMetrics().horizontalAdvance(label) < w) {
            canvas.drawText(x + 2, h - 3, label);
        }
    }
    // The lines found, their names on two staggered rows.
    int found = 0;
    for (const TAutoLine& line : result.Lines) {
        if (!line.Found) {
            continue;
        }
        // Only found lines are counted, so neighbouring names alternate between rows 12 and 26.
        const int labelY = found++ % 2 == 0 ? 12 : 26;
        // Green, the width fit, takes precedence over blue, the energy fit.
        const QColor colour = line.UsedForWidth ? Green : line.UsedForEnergy ? Blue : Red;
        canvas.setPen(colour);
        const int x = RoundPx(xOf(line.Channel));
        canvas.drawLine(x, 2, x, plotH - 1);
        canvas.drawText(x + 2, labelY, line.Name);
    }
    canvas.restore();
}
