#include "calibration/AutoCalibrationWork.h"

#include "analysis/CalibrationFunctions.h"
#include "analysis/RoiEvaluation.h"
#include "core/PolynomialFit.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace AutoCalibrationSteps {

namespace {

// True when channel(E) rises from 0 keV until it passes `end` (the channel
// after the spectrum's last), checked on 2000 steps up to 1.2 times the
// energy the line at `eHigh` keV extrapolates to there.
bool RisesOverSpectrum(const std::array<double, 4>& f, double eHigh, double end) {
    const double cHigh = Evaluate(f, eHigh);
    const double eTop = cHigh > 0 ? 1.2 * eHigh * std::max(end, cHigh) / cHigh : 0;
    if (!(eTop > 0) || !std::isfinite(eTop)) {
        return false;
    }
    double previous = Evaluate(f, 0);
    for (int k = 1; k <= 2000; ++k) {
        const double ch = Evaluate(f, eTop * k / 2000);
        if (!(ch > previous)) {
            return false;
        }
        previous = ch;
        if (ch >= end) {
            return true;
        }
    }
    return false;
}

// --- Widths -------------------------------------------------------------------

// The evaluation's own measured width (channels) at `channel` for an
// expected width `width`; 0 with `status` when it measures none.
double MeasuredWidth(const TSpectrum& spectrum, double channel, double width,
                     std::uint8_t& status) {
    TRoiArray extract{};
    int count = 0;
    double expected = 0, offset = 0;
    const double step = ExtractRoi(spectrum, channel, width, extract, count, expected, offset);
    double sigma = 0;
    std::int64_t sigmaArea = 0, area = 0;
    const TRoiArray none{};
    status = AnalysePeak(extract, count, false, none, 1.0, expected, sigma, sigmaArea, area);
    if (status != RoiPeakFound && status != RoiWrongWidth && status != RoiNotSignificant) {
        return 0;
    }
    return sigma * step;
}

QString RoiReason(std::uint8_t status) {
    switch (status) {
    case RoiOutside:
        return QCoreApplication::translate("TAutoCalibrationForm",
                                           "its ROI does not fit in the spectrum");
    case RoiNoMaximum:
        return QCoreApplication::translate("TAutoCalibrationForm", "no maximum at its channel");
    case RoiNoInflection:
        return QCoreApplication::translate("TAutoCalibrationForm",
                                           "no inflection points in its ROI");
    default:
        return QCoreApplication::translate("TAutoCalibrationForm",
                                           "the evaluation measures no width");
    }
}

// The width w at which the evaluation measures w again, within 2 %: the
// widths from half to 2.5 times `start` are scanned for the place where
// the measured width passes the given one, the one nearest `start` is
// narrowed down by bisection. 0 with the reason when there is none.
double SettledWidth(const TSpectrum& spectrum, double channel, double start, char sep,
                    QString& reason) {
    constexpr int Steps = 28;
    const double lo = 0.5 * start;
    const double factor = std::pow(5.0, 1.0 / Steps);
    std::array<double, Steps + 1> w{}, r{};
    std::uint8_t status = RoiNotEvaluable;
    bool measured = false;
    for (int i = 0; i <= Steps; ++i) {
        w[i] = lo * std::pow(factor, i);
        std::uint8_t s = 0;
        const double m = MeasuredWidth(spectrum, channel, w[i], s);
        r[i] = m > 0 ? m / w[i] : 0;
        measured = measured || m > 0;
        if (!(m > 0) && status == RoiNotEvaluable) {
            status = s;
        }
    }
    if (!measured) {
        reason = RoiReason(status);
        return 0;
    }
    int crossing = -1;
    for (int i = 0; i < Steps; ++i) {
        if (r[i] >= 1 && r[i + 1] > 0 && r[i + 1] < 1 &&
            (crossing < 0 ||
             std::abs(std::log(w[i] / start)) < std::abs(std::log(w[crossing] / start)))) {
            crossing = i;
        }
    }
    if (crossing < 0) {
        double closest = 1e9;
        for (int i = 0; i <= Steps; ++i) {
            closest = r[i] > 0 ? std::min(closest, std::abs(r[i] - 1)) : closest;
        }
        if (closest <= 0.02) {
            for (int i = 0; i <= Steps; ++i) {
                if (r[i] > 0 && std::abs(r[i] - 1) == closest) {
                    return w[i];
                }
            }
        }
        reason = QCoreApplication::translate("TAutoCalibrationForm",
                                             "the measured width does not settle (R %1 at best)")
                     .arg(Number(1 + closest, 2, sep));
        return 0;
    }
    double a = w[crossing], b = w[crossing + 1];
    double best = a, bestError = std::abs(r[crossing] - 1);
    if (std::abs(r[crossing + 1] - 1) < bestError) {
        best = b;
        bestError = std::abs(r[crossing + 1] - 1);
    }
    for (int i = 0; i < 12 && bestError > 0.005; ++i) {
        const double mid = std::sqrt(a * b);
        std::uint8_t s = 0;
        const double m = MeasuredWidth(spectrum, channel, mid, s);
        if (!(m > 0)) {
            break;
        }
        const double q = m / mid;
        if (std::abs(q - 1) < bestError) {
            bestError = std::abs(q - 1);
            best = mid;
        }
        (q >= 1 ? a : b) = mid;
    }
    if (bestError > 0.02) {
        reason = QCoreApplication::translate("TAutoCalibrationForm",
                                             "the measured width does not settle (R %1 at best)")
                     .arg(Number(1 + bestError, 2, sep));
        return 0;
    }
    return best;
}

// Least-squares width polynomial of `degree` through (channel, width).
std::optional<TPeakWidthCalibration> FitWidths(const std::vector<double>& c,
                                               const std::vector<double>& w, int degree,
                                               double firstChannel, double end,
                                               const std::vector<double>& weights = {}) {
    const auto fit = FitLeastSquaresPolynomial(c, w, degree, weights);
    if (!fit) {
        return std::nullopt;
    }
    TPeakWidthCalibration cal{};
    cal.W0 = static_cast<float>((*fit)[0]);
    cal.W1 = static_cast<float>((*fit)[1]);
    cal.W2 = static_cast<float>((*fit)[2]);
    // Rising over the whole spectrum, positive from the first line on.
    const double w1 = cal.W1, w2 = cal.W2, w0 = cal.W0;
    const auto width = [&](double x) { return (w2 * x + w1) * x + w0; };
    const auto rise = [&](double x) { return 2 * w2 * x + w1; };
    if (!(rise(0) > 0) || !(rise(end) > 0) || !(width(std::max(0.0, firstChannel)) > 0) ||
        !std::isfinite(width(end))) {
        return std::nullopt;
    }
    return cal;
}

// Quadratic, or cubic when five lines or more and the cubic halves the
// residual variance; the quadratic also where only it rises.
TEnergyFit FitLines(const TAutoCalibrationWork& work, const std::vector<int>& which) {
    const std::vector<TAutoLine>& lines = work.Result.Lines;
    const double end = work.End;
    TEnergyFit fit;
    std::vector<double> e, c, w;
    for (const int l : which) {
        e.push_back(lines[l].Energy);
        c.push_back(lines[l].Channel);
        w.push_back(PositionWeight(lines[l].Uncertainty));
    }
    const auto residualsOf = [&](const std::array<double, 4>& f) {
        std::vector<double> r;
        for (std::size_t i = 0; i < e.size(); ++i) {
            r.push_back((c[i] - Evaluate(f, e[i])) / Slope(f, e[i]));
        }
        return r;
    };
    // Weighted, as the fit: in channels over their uncertainties.
    const auto squares = [&](const std::vector<double>& r, const std::array<double, 4>& f) {
        double sum = 0;
        for (std::size_t i = 0; i < r.size(); ++i) {
            const double channels = r[i] * Slope(f, e[i]);
            sum += w[i] * channels * channels;
        }
        return sum;
    };
    const double eHigh = *std::max_element(e.begin(), e.end());
    const auto quadratic = FitLeastSquaresPolynomial(e, c, 2, w);
    if (!quadratic) {
        return fit;
    }
    fit.Ok = true;
    fit.Coefficients = *quadratic;
    fit.Residuals = residualsOf(*quadratic);
    fit.Rising = RisesOverSpectrum(*quadratic, eHigh, end);
    const int m = static_cast<int>(which.size());
    if (m >= 5) {
        if (const auto cubic = FitLeastSquaresPolynomial(e, c, 3, w)) {
            const std::vector<double> r3 = residualsOf(*cubic);
            const bool rising = RisesOverSpectrum(*cubic, eHigh, end);
            if (squares(r3, *cubic) / (m - 4) <
                    0.5 * squares(fit.Residuals, fit.Coefficients) / (m - 3) &&
                (rising || !fit.Rising)) {
                fit.Coefficients = *cubic;
                fit.Degree = 3;
                fit.Residuals = r3;
                fit.Rising = rising;
            }
        }
    }
    return fit;
}

} // namespace

// --- Energy ----------------------------------------------------------------------

bool FitEnergy(TAutoCalibrationWork& work) {
    std::vector<TAutoLine>& lines = work.Result.Lines;
    std::vector<int>& used = work.Used;
    TEnergyFit& fit = work.EnergyFit;
    // Energy: channel as a polynomial of the energy, the worst line left out
    // while it lies far off the others.
    for (std::size_t l = 0; l < lines.size(); ++l) {
        if (lines[l].Found) {
            used.push_back(static_cast<int>(l));
        }
    }
    for (;;) {
        fit = FitLines(work, used);
        if (!fit.Ok) {
            return false;
        }
        const int m = static_cast<int>(used.size());
        if (m <= 4) {
            break;
        }
        const std::vector<double>& r = fit.Residuals;
        // The line farthest off by its uncertainty.
        const auto offBy = [&](int i) {
            const TAutoLine& line = lines[used[i]];
            const double u =
                line.Uncertainty / std::max(1e-9, Slope(fit.Coefficients, line.Energy));
            return std::abs(r[i]) / std::sqrt(u * u + 0.01);
        };
        int worst = 0;
        for (int i = 1; i < m; ++i) {
            if (offBy(i) > offBy(worst)) {
                worst = i;
            }
        }
        double others = 0;
        for (int i = 0; i < m; ++i) {
            others += i == worst ? 0 : r[i] * r[i];
        }
        others = std::sqrt(others / (m - 1));
        const TAutoLine& w = lines[used[worst]];
        const double sigmaKeV = w.TrueWidth / std::max(1e-9, Slope(fit.Coefficients, w.Energy));
        // A peak no single Gaussian fits is a blend of lines the set does
        // not name: it is held to a closer limit.
        // A line off by no more than its own uncertainty (three times) stays.
        const double uncertaintyKeV =
            3 * w.Uncertainty / std::max(1e-9, Slope(fit.Coefficients, w.Energy));
        const double limit = work.Gaussian[used[worst]]
                                 ? std::max({4 * others, 0.2 * sigmaKeV, uncertaintyKeV})
                                 : std::max({2 * others, 0.1 * sigmaKeV, uncertaintyKeV});
        if (std::abs(r[worst]) <= limit) {
            break;
        }
        lines[used[worst]].Note = QCoreApplication::translate("TAutoCalibrationForm",
                                                              "left out: %1 keV off the energy fit")
                                      .arg(Number(r[worst], 1, work.Separator));
        used.erase(used.begin() + worst);
    }
    return true;
}

void LeaveOutBendingLine(TAutoCalibrationWork& work) {
    std::vector<int>& used = work.Used;
    if (work.EnergyFit.Rising || used.size() < 4) {
        return;
    }
    // One line that bends the calibration back: the rising fit without
    // it that follows the others most closely.
    int dropped = -1;
    TEnergyFit best;
    double bestSquares = 0;
    for (std::size_t i = 0; i < used.size(); ++i) {
        std::vector<int> others = used;
        others.erase(others.begin() + static_cast<long>(i));
        const TEnergyFit trial = FitLines(work, others);
        double squares = 0;
        for (const double v : trial.Residuals) {
            squares += v * v;
        }
        if (trial.Ok && trial.Rising && (dropped < 0 || squares < bestSquares)) {
            dropped = static_cast<int>(i);
            best = trial;
            bestSquares = squares;
        }
    }
    if (dropped >= 0) {
        work.Result.Lines[used[dropped]].Note = QCoreApplication::translate(
            "TAutoCalibrationForm",
            "left out: the calibration through it does not rise over the spectrum");
        used.erase(used.begin() + dropped);
        work.EnergyFit = best;
    }
}

void StraightenFlatFit(TAutoCalibrationWork& work) {
    TEnergyFit& fit = work.EnergyFit;
    if (fit.Rising) {
        return;
    }
    // Lines that span a small part of the spectrum cannot hold a
    // curvature over the rest of it: the straight line through them.
    std::vector<double> e, c;
    for (const int l : work.Used) {
        e.push_back(work.Result.Lines[l].Energy);
        c.push_back(work.Result.Lines[l].Channel);
    }
    if (const auto line = FitLeastSquaresPolynomial(e, c, 1);
        line && RisesOverSpectrum(*line, *std::max_element(e.begin(), e.end()), work.End)) {
        fit.Coefficients = *line;
        fit.Degree = 1;
        fit.Rising = true;
        for (std::size_t i = 0; i < e.size(); ++i) {
            fit.Residuals[i] = (c[i] - Evaluate(*line, e[i])) / Slope(*line, e[i]);
        }
    }
}

void TakeEnergyCalibration(TAutoCalibrationWork& work) {
    const std::array<double, 4> ecal = work.EnergyFit.Coefficients;
    const std::vector<double>& residuals = work.EnergyFit.Residuals;
    TEnergyCalibration& energy = work.Energy;
    energy.C0 = static_cast<float>(ecal[0]);
    energy.C1 = static_cast<float>(ecal[1]);
    energy.C2 = static_cast<float>(ecal[2]);
    energy.C3 = static_cast<float>(ecal[3]);
    double squareSum = 0;
    for (std::size_t i = 0; i < work.Used.size(); ++i) {
        TAutoLine& line = work.Result.Lines[work.Used[i]];
        line.UsedForEnergy = true;
        line.Residual = residuals[i];
        squareSum += residuals[i] * residuals[i];
    }
    work.Result.RmsKeV = std::sqrt(squareSum / static_cast<double>(work.Used.size()));
    work.Result.EnergyDegree = work.EnergyFit.Degree;
}

// --- Widths ----------------------------------------------------------------------

void MeasureWidths(TAutoCalibrationWork& work) {
    // Widths as the evaluation measures them at the calibrated channels.
    const int n = work.N;
    auto spectrum = std::make_unique<TSpectrum>();
    spectrum->Size = static_cast<std::uint16_t>(n);
    spectrum->Offset = static_cast<std::uint16_t>(std::clamp(work.InputOffset, 0, 65535));
    for (int i = 0; i < n; ++i) {
        spectrum->Channel[i] = static_cast<float>(work.Counts[i]);
    }
    for (const int l : work.Used) {
        TAutoLine& line = work.Result.Lines[l];
        double channel = 0;
        EnergyToChannel(static_cast<int>(std::lround(line.Energy)), work.Energy,
                        static_cast<int>(work.End), channel);
        QString reason;
        const double w =
            SettledWidth(*spectrum, channel, 1.2 * line.TrueWidth, work.Separator, reason);
        if (!(w > 0)) {
            line.Note =
                QCoreApplication::translate("TAutoCalibrationForm", "width not measured: %1")
                    .arg(reason);
            continue;
        }
        line.Measured = w;
        work.WidthLines.push_back(l);
        work.WidthChannels.push_back(channel);
        work.Widths.push_back(w);
    }
}

void FindWidthTrend(TAutoCalibrationWork& work) {
    const std::vector<double>& wc = work.WidthChannels;
    const std::vector<double>& ww = work.Widths;
    // The smooth trend: of the rising straight lines through two measured
    // widths, the one that most widths lie within 25 % of; the widths off it
    // (blends) are left out, and the rest fitted by least squares.
    std::vector<char>& inTrend = work.InTrend;
    inTrend.assign(wc.size(), 1);
    // Each line counts by how clearly its peak stands out (its width over
    // the uncertainty of its position, up to 10), in the trend and in the
    // fit: noise broadens or narrows the width a weak peak shows.
    std::vector<double>& weight = work.WidthWeights;
    for (const int l : work.WidthLines) {
        const TAutoLine& line = work.Result.Lines[l];
        weight.push_back(
            line.Uncertainty > 0 ? std::min(1.0, line.TrueWidth / line.Uncertainty / 10) : 1.0);
    }
    if (wc.size() < 3) {
        return;
    }
    double bestCount = 0;
    double bestSpread = 0;
    for (std::size_t i = 0; i < wc.size(); ++i) {
        for (std::size_t j = i + 1; j < wc.size(); ++j) {
            if (!(std::abs(wc[j] - wc[i]) > 0)) {
                continue;
            }
            const double slope = (ww[j] - ww[i]) / (wc[j] - wc[i]);
            if (!(slope > 0)) {
                continue;
            }
            double count = 0;
            double spread = 0;
            for (std::size_t k = 0; k < wc.size(); ++k) {
                const double trend = ww[i] + slope * (wc[k] - wc[i]);
                const double off = trend > 0 ? std::abs(ww[k] / trend - 1) : 1e9;
                if (off <= 0.25) {
                    count += weight[k];
                    spread += off;
                }
            }
            if (count > bestCount || (count == bestCount && spread < bestSpread)) {
                bestCount = count;
                bestSpread = spread;
                for (std::size_t k = 0; k < wc.size(); ++k) {
                    const double trend = ww[i] + slope * (wc[k] - wc[i]);
                    inTrend[k] = trend > 0 && std::abs(ww[k] / trend - 1) <= 0.25 ? 1 : 0;
                }
            }
        }
    }
}

bool FitWidthCalibration(TAutoCalibrationWork& work) {
    const std::vector<double>& wc = work.WidthChannels;
    const std::vector<double>& ww = work.Widths;
    const std::vector<double>& weight = work.WidthWeights;
    std::vector<char>& inTrend = work.InTrend;
    const double end = work.End;
    std::optional<TPeakWidthCalibration>& wcal = work.WCal;
    bool anyRising = false;
    for (std::size_t i = 0; i < wc.size() && !anyRising; ++i) {
        for (std::size_t j = 0; j < wc.size() && !anyRising; ++j) {
            anyRising = wc[j] > wc[i] && ww[j] > ww[i];
        }
    }
    if (!wc.empty() && !anyRising) {
        // Widths of close lines that do not rise (each broadened by its
        // neighbours): the square-root law of a scintillator through their
        // median, as the quadratic closest to it from the first line on.
        std::vector<double> k;
        for (std::size_t i = 0; i < wc.size(); ++i) {
            k.push_back(ww[i] / std::sqrt(std::max(wc[i], 1.0)));
        }
        std::sort(k.begin(), k.end());
        const double median = k[k.size() / 2];
        std::vector<double> c, w;
        const double first = *std::min_element(wc.begin(), wc.end());
        for (int i = 0; i <= 50; ++i) {
            c.push_back(first + (end - first) * i / 50);
            w.push_back(median * std::sqrt(std::max(c.back(), 1.0)));
        }
        wcal = FitWidths(c, w, 2, first, end);
        if (!wcal) {
            wcal = FitWidths(c, w, 1, first, end);
        }
        for (std::size_t i = 0; i < wc.size(); ++i) {
            const double trend = median * std::sqrt(std::max(wc[i], 1.0));
            inTrend[i] = std::abs(ww[i] / trend - 1) <= 0.25 ? 1 : 0;
        }
    }
    if (!wcal) {
        std::vector<double> c, w, clear;
        for (std::size_t k = 0; k < wc.size(); ++k) {
            if (inTrend[k]) {
                c.push_back(wc[k]);
                w.push_back(ww[k]);
                clear.push_back(std::max(0.05, weight[k]));
            }
        }
        const double first = c.empty() ? 0 : *std::min_element(c.begin(), c.end());
        if (c.size() >= 4) {
            wcal = FitWidths(c, w, 2, first, end, clear);
        }
        if (!wcal && c.size() >= 2) {
            wcal = FitWidths(c, w, 1, first, end, clear);
        }
    }
    for (std::size_t k = 0; wcal && k < wc.size(); ++k) {
        if (inTrend[k]) {
            work.Result.Lines[work.WidthLines[k]].UsedForWidth = true;
            continue;
        }
        double fitted = 0;
        PeakWidthAtChannel(*wcal, static_cast<int>(end), fitted, wc[k]);
        work.Result.Lines[work.WidthLines[k]].Note =
            QCoreApplication::translate("TAutoCalibrationForm",
                                        "width left out: %1 % off the trend (a blend?)")
                .arg(Number(100 * (ww[k] / fitted - 1), 0, work.Separator));
    }
    return wcal.has_value();
}

void StateFittedWidths(TAutoCalibrationWork& work) {
    for (TAutoLine& line : work.Result.Lines) {
        if (line.Found) {
            double channel = 0;
            EnergyToChannel(static_cast<int>(std::lround(line.Energy)), work.Energy,
                            static_cast<int>(work.End), channel);
            double fitted = 0;
            if (!PeakWidthAtChannel(*work.WCal, static_cast<int>(work.End), fitted, channel)) {
                line.Fitted = fitted;
            }
        }
    }
}

void StateResolution(TAutoCalibrationWork& work) {
    // Resolution at 661.7 keV from the true widths of the lines in the
    // width fit, each scaled as the square root of the energy.
    const std::array<double, 4> stored = AsArray(work.Energy);
    std::vector<double> fwhm;
    for (const int l : work.WidthLines) {
        const TAutoLine& line = work.Result.Lines[l];
        if (!line.UsedForWidth) {
            continue;
        }
        const double sigmaKeV = work.ResolutionWidth[l] / Slope(stored, line.Energy);
        fwhm.push_back(FwhmPerSigma * sigmaKeV * std::sqrt(CsEnergy / line.Energy) / CsEnergy *
                       100);
    }
    std::sort(fwhm.begin(), fwhm.end());
    const std::size_t half = fwhm.size() / 2;
    work.Result.Resolution = fwhm.size() % 2 == 1 ? fwhm[half] : (fwhm[half - 1] + fwhm[half]) / 2;
}

} // namespace AutoCalibrationSteps
