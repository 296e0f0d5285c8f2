#include "calibration/AutoCalibration.h"

#include "analysis/CalibrationFunctions.h"
#include "analysis/RoiEvaluation.h"
#include "core/NumberFormat.h"
#include "core/PolynomialFit.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>

namespace {

QString Number(double value, int decimals, char separator) {
    return QString::fromStdString(FormatFixed(value, 15, decimals, separator));
}

constexpr double CsEnergy = 661.7;      // keV, where the resolution is stated
constexpr double FwhmPerSigma = 2.3548; // FWHM of a Gaussian in standard deviations
// The search filter shows a Gaussian most clearly when its centre box spans
// about 1.6 FWHM: the width of a found peak is the centre over this.
constexpr double CentrePerSigma = 1.6 * FwhmPerSigma;

// --- Peak search -----------------------------------------------------------

// Resolutions of the search: the filter's centre spans about one FWHM of
// K * sqrt(entry) channels (one standard deviation), K from narrow to wide.
constexpr std::array<double, 9> SearchScales = {0.18, 0.24, 0.31, 0.40, 0.52,
                                                0.68, 0.88, 1.14, 1.48};

// Counts as the search and the fits take them: not finite or below 0 as
// 0, above 1e15 as 1e15 (the sums of the filters keep their precision).
double Clean(double v) {
    return std::isfinite(v) && v > 0 ? std::min(v, 1e15) : 0.0;
}

// --- Small dense solver -----------------------------------------------------

// Solves a x = b (m x m, row-major) by Gaussian elimination with partial
// pivoting; false when singular or a result is not finite.
bool SolveDense(std::vector<double> a, std::vector<double> b, int m, std::vector<double>& x) {
    for (int col = 0; col < m; ++col) {
        int pivot = col;
        for (int r = col + 1; r < m; ++r) {
            if (std::abs(a[r * m + col]) > std::abs(a[pivot * m + col])) {
                pivot = r;
            }
        }
        if (!(std::abs(a[pivot * m + col]) > 1e-300)) {
            return false;
        }
        if (pivot != col) {
            for (int c = 0; c < m; ++c) {
                std::swap(a[col * m + c], a[pivot * m + c]);
            }
            std::swap(b[col], b[pivot]);
        }
        for (int r = col + 1; r < m; ++r) {
            const double f = a[r * m + col] / a[col * m + col];
            for (int c = col; c < m; ++c) {
                a[r * m + c] -= f * a[col * m + c];
            }
            b[r] -= f * b[col];
        }
    }
    x.assign(m, 0.0);
    for (int i = m; i-- > 0;) {
        double s = b[i];
        for (int c = i + 1; c < m; ++c) {
            s -= a[i * m + c] * x[c];
        }
        x[i] = s / a[i * m + i];
        if (!std::isfinite(x[i])) {
            return false;
        }
    }
    return true;
}

// The variance a position of standard uncertainty u (channels) counts with
// in the fits through positions: u^2, at least that of a twentieth of a
// channel; its weight is the inverse.
double PositionVariance(double u) {
    return u * u + 0.0025;
}

double PositionWeight(double u) {
    return 1 / PositionVariance(u);
}

// A Gaussian on a quadratic background fitted to the counts around a peak.
struct TPeakFit {
    bool Ok = false;
    double Position = 0; // entry
    double Width = 0;    // sigma, channels
};

// Levenberg-Marquardt fit of A*exp(-(x-mu)^2/(2 s^2)) + b0 + b1 u + b2 u^2
// (u = (x - x0) / s0) over x0 +- 2.5 s0, weights 1 / max(count, 1).
// With `curved` false the background stays straight (b2 = 0): a curved one
// follows a steep continuum, and so the peak's centre, more closely, but on
// a weak peak it trades width with the Gaussian.
TPeakFit FitGaussian(const std::vector<double>& y, double x0, double s0, bool curved) {
    TPeakFit fit;
    const int n = static_cast<int>(y.size());
    const int lo = std::max(0, static_cast<int>(std::floor(x0 - 2.5 * s0)));
    const int hi = std::min(n - 1, static_cast<int>(std::ceil(x0 + 2.5 * s0)));
    if (hi - lo + 1 < 8 || !(s0 > 0)) {
        return fit;
    }
    const double yl = y[lo];
    const double yr = y[hi];
    std::array<double, 6> p{};
    p[4] = (yr - yl) / (hi - lo) * s0;
    p[3] = yl + p[4] * (x0 - lo) / s0;
    p[5] = 0;
    const int c = std::clamp(static_cast<int>(std::lround(x0)), lo, hi);
    p[0] = std::max(1.0, y[c] - p[3]);
    p[1] = x0;
    p[2] = s0;
    const auto chi2 = [&](const std::array<double, 6>& q) {
        double sum = 0;
        for (int i = lo; i <= hi; ++i) {
            const double u = (i - x0) / s0;
            const double d = (i - q[1]) / q[2];
            const double m = q[0] * std::exp(-0.5 * d * d) + q[3] + q[4] * u + q[5] * u * u;
            const double r = y[i] - m;
            sum += r * r / std::max(y[i], 1.0);
        }
        return sum;
    };
    double lambda = 1e-3;
    double current = chi2(p);
    for (int iteration = 0; iteration < 40; ++iteration) {
        std::vector<double> a(36, 0.0), b(6, 0.0), step;
        for (int i = lo; i <= hi; ++i) {
            const double u = (i - x0) / s0;
            const double d = (i - p[1]) / p[2];
            const double g = std::exp(-0.5 * d * d);
            const double m = p[0] * g + p[3] + p[4] * u + p[5] * u * u;
            const double w = 1 / std::max(y[i], 1.0);
            const std::array<double, 6> j = {g, p[0] * g * d / p[2], p[0] * g * d * d / p[2], 1,
                                             u, curved ? u * u : 0.0};
            for (int r = 0; r < 6; ++r) {
                for (int k = 0; k < 6; ++k) {
                    a[r * 6 + k] += w * j[r] * j[k];
                }
                b[r] += w * j[r] * (y[i] - m);
            }
        }
        for (int r = 0; r < 6; ++r) {
            a[r * 6 + r] *= 1 + lambda;
        }
        if (!curved) {
            a[5 * 6 + 5] = 1; // the background's curvature stays 0
        }
        if (!SolveDense(std::move(a), std::move(b), 6, step)) {
            lambda *= 10;
            if (lambda > 1e8) {
                break;
            }
            continue;
        }
        std::array<double, 6> next = p;
        for (int k = 0; k < 6; ++k) {
            next[k] += step[k];
        }
        if (!(next[2] > 0.2)) {
            lambda *= 10;
            continue;
        }
        const double trial = chi2(next);
        if (trial < current) {
            const bool small = current - trial < 1e-6 * current;
            p = next;
            current = trial;
            lambda = std::max(lambda / 10, 1e-9);
            if (small) {
                break;
            }
        } else {
            lambda *= 10;
            if (lambda > 1e8) {
                break;
            }
        }
    }
    if (p[0] > 0 && p[2] > 0.5 * s0 && p[2] < 1.6 * s0 && std::abs(p[1] - x0) < 1.0 * s0 &&
        p[1] >= lo && p[1] <= hi && std::isfinite(current)) {
        fit.Ok = true;
        fit.Position = p[1];
        fit.Width = p[2];
    }
    return fit;
}

// The fit repeated over the window of the width it found, until the width
// settles (at most three times): a window from a search width that is too
// narrow leaves the wings to the background and the width short.
TPeakFit FitPeak(const std::vector<double>& y, double x0, double s0, bool curved = true) {
    TPeakFit fit = FitGaussian(y, x0, s0, curved);
    for (int i = 0; i < 3 && fit.Ok; ++i) {
        const TPeakFit again = FitGaussian(y, fit.Position, fit.Width, curved);
        if (!again.Ok || std::abs(again.Position - x0) > s0) {
            break;
        }
        const bool settled = std::abs(again.Width / fit.Width - 1) < 0.01;
        fit = again;
        if (settled) {
            break;
        }
    }
    return fit;
}

// --- Matching ----------------------------------------------------------------

struct TAssignment {
    int Line = 0; // index into the sorted lines
    int Peak = 0; // index into the peaks
};

// Lines of the natural radionuclides, of Cs-137 and of the lead shield that
// stand beside the lines of the sets in a NaI spectrum (keV): a line's
// position is fitted together with those of them that fall into its peak's
// region, so that a neighbour does not pull it.
constexpr double NeighbourLines[] = {74.97,   84.94,   143.76,  185.72,  238.63,  242.00,  295.22,
                                     300.09,  338.32,  351.93,  463.00,  510.77,  583.19,  609.31,
                                     661.66,  665.45,  727.33,  768.36,  794.95,  860.56,  911.20,
                                     934.06,  964.77,  968.97,  1120.29, 1238.11, 1377.67, 1460.82,
                                     1588.19, 1729.60, 1764.49, 1847.42, 2204.21, 2447.86, 2614.51};

// What a line matched to a peak adds to the score of an assignment: its
// significance up to that of a clear peak, so that weak wiggles count
// little and one huge structure (the low-energy maximum) no more than a
// clear line.
double LineWeight(const TSearchPeak& peak) {
    return std::min(1.0, peak.Significance / 25);
}

// The channel (entry) of each line energy under E = a + b * x.
double EntryOf(double energy, double a, double b) {
    return (energy - a) / b;
}

// The twelve most significant peaks, by position, above the broad
// low-energy maximum of a NaI spectrum, which would pass for a line: above
// 1.5 times the channel of the largest count (beyond the first 1 % of the
// channels, where the detector's threshold cuts in), and above 3 %.
std::vector<int> StrongPeaks(const std::vector<TSearchPeak>& peaks,
                             const std::vector<double>& counts) {
    const int entries = static_cast<int>(counts.size());
    const int from = entries / 100;
    int highest = from;
    for (int i = from; i < entries; ++i) {
        highest = counts[i] > counts[highest] ? i : highest;
    }
    const double lowest = std::max(0.03 * entries, 1.5 * highest);
    std::vector<int> strong;
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        if (peaks[i].Position >= lowest) {
            strong.push_back(static_cast<int>(i));
        }
    }
    std::sort(strong.begin(), strong.end(),
              [&](int a, int b) { return peaks[a].Significance > peaks[b].Significance; });
    if (strong.size() > 12) {
        strong.resize(12);
    }
    std::sort(strong.begin(), strong.end(),
              [&](int a, int b) { return peaks[a].Position < peaks[b].Position; });
    return strong;
}

// Lines matched to the strongest peaks by their pattern: every pairing of
// two peaks with two lines proposes a straight calibration; the proposal
// that brings the most significance of strong peaks onto lines wins.
std::vector<TAssignment> MatchPattern(const std::vector<TSearchPeak>& peaks,
                                      const std::vector<TReferenceLine>& lines,
                                      const std::vector<double>& counts) {
    const std::vector<int> strong = StrongPeaks(peaks, counts);
    const int entries = static_cast<int>(counts.size());
    const int np = static_cast<int>(strong.size());
    const int nl = static_cast<int>(lines.size());
    double bestScore = -1e300;
    std::vector<TAssignment> best;
    std::vector<TAssignment> trial;
    std::vector<char> taken(peaks.size());
    for (int p = 0; p < np; ++p) {
        for (int q = p + 1; q < np; ++q) {
            const double cp = peaks[strong[p]].Position;
            const double cq = peaks[strong[q]].Position;
            if (!(cq - cp > 1)) {
                continue;
            }
            for (int i = 0; i < nl; ++i) {
                for (int j = i + 1; j < nl; ++j) {
                    const double b = (lines[j].Energy - lines[i].Energy) / (cq - cp);
                    const double a = lines[i].Energy - b * cp;
                    const double top = a + b * entries;
                    if (!(b > 0) || top < 800 || top > 15000 || a < -100 || a > 100) {
                        continue;
                    }
                    double score = 0;
                    trial.clear();
                    std::fill(taken.begin(), taken.end(), 0);
                    for (int l = 0; l < nl; ++l) {
                        const double x = EntryOf(lines[l].Energy, a, b);
                        if (x < 0 || x >= entries) {
                            continue;
                        }
                        const double tolerance = 0.04 * x + 2;
                        int chosen = -1;
                        for (int s = 0; s < np; ++s) {
                            const TSearchPeak& peak = peaks[strong[s]];
                            if (taken[strong[s]] || std::abs(peak.Position - x) > tolerance) {
                                continue;
                            }
                            if (chosen < 0 || std::abs(peak.Position - x) <
                                                  std::abs(peaks[chosen].Position - x)) {
                                chosen = strong[s];
                            }
                        }
                        if (chosen >= 0) {
                            taken[chosen] = 1;
                            // Closer matches count more.
                            score += LineWeight(peaks[chosen]) *
                                     (1 - 0.5 * std::abs(peaks[chosen].Position - x) / tolerance);
                            trial.push_back({l, chosen});
                        }
                    }
                    // A strong peak the proposal leaves without a line
                    // speaks against it, unless a common line the set does
                    // not name (Cs-137, a natural one) sits there.
                    for (int t = 0; t < np; ++t) {
                        if (taken[strong[t]]) {
                            continue;
                        }
                        const double at = a + b * peaks[strong[t]].Position;
                        const double tolerance = b * (0.04 * peaks[strong[t]].Position + 2);
                        const bool known =
                            std::any_of(std::begin(NeighbourLines), std::end(NeighbourLines),
                                        [&](double e) { return std::abs(e - at) <= tolerance; });
                        if (!known) {
                            score -= 0.5 * LineWeight(peaks[strong[t]]);
                        }
                    }
                    if (score > bestScore) {
                        bestScore = score;
                        best = trial;
                    }
                }
            }
        }
    }
    return best;
}

// Of the peaks that `within` admits, the one nearest to channel `x` among
// those that stand out at least 0.3 times as clearly as the clearest of
// them; -1 when none is admitted.
template <typename Within>
int NearestClearPeak(const std::vector<TSearchPeak>& peaks, double x, const Within& within) {
    double clearest = 0;
    for (std::size_t s = 0; s < peaks.size(); ++s) {
        clearest = within(s) ? std::max(clearest, peaks[s].Significance) : clearest;
    }
    int chosen = -1;
    for (std::size_t s = 0; s < peaks.size(); ++s) {
        if (within(s) && peaks[s].Significance >= 0.3 * clearest &&
            (chosen < 0 ||
             std::abs(peaks[s].Position - x) < std::abs(peaks[chosen].Position - x))) {
            chosen = static_cast<int>(s);
        }
    }
    return chosen;
}

// Lines matched near the channels a calibration predicts: within 2.5 % of
// the channel plus half a width, the nearest of the peaks there that stand out at
// least 0.3 times as clearly as the clearest.
std::vector<TAssignment> MatchPredicted(const std::vector<TSearchPeak>& peaks,
                                        const std::vector<double>& predicted) {
    std::vector<TAssignment> found;
    std::vector<char> taken(peaks.size());
    for (std::size_t l = 0; l < predicted.size(); ++l) {
        const double x = predicted[l];
        const auto within = [&](std::size_t s) {
            return !taken[s] && std::abs(peaks[s].Position - x) <=
                                    0.025 * std::abs(x) + 0.5 * peaks[s].Width + 2;
        };
        const int chosen = NearestClearPeak(peaks, x, within);
        if (chosen >= 0) {
            taken[chosen] = 1;
            found.push_back({static_cast<int>(l), chosen});
        }
    }
    return found;
}

// Channel (entry) as a polynomial of the energy through assigned lines;
// linear below four points. From five points on, a point more than 2 % of
// its channel (and three times the others' median) off the fit is left out,
// at most two: a peak of a line the set does not name.
std::optional<std::array<double, 4>> EntryOfEnergy(const std::vector<TAssignment>& assigned,
                                                   const std::vector<TSearchPeak>& peaks,
                                                   const std::vector<TReferenceLine>& lines) {
    std::vector<double> x, y;
    for (const TAssignment& a : assigned) {
        x.push_back(lines[a.Line].Energy);
        y.push_back(peaks[a.Peak].Position);
    }
    auto fit = FitLeastSquaresPolynomial(x, y, x.size() >= 4 ? 2 : 1);
    for (int dropped = 0; fit && dropped < 2 && x.size() >= 5; ++dropped) {
        std::vector<double> off;
        std::size_t worst = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double c = (*fit)[0] + x[i] * ((*fit)[1] + x[i] * (*fit)[2]);
            off.push_back(std::abs(y[i] - c));
            worst = off[i] / std::max(1.0, y[i]) > off[worst] / std::max(1.0, y[worst]) ? i : worst;
        }
        std::vector<double> sorted = off;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted[sorted.size() / 2];
        if (!(off[worst] > 0.02 * std::abs(y[worst]) + 1 && off[worst] > 3 * median)) {
            break;
        }
        x.erase(x.begin() + static_cast<long>(worst));
        y.erase(y.begin() + static_cast<long>(worst));
        fit = FitLeastSquaresPolynomial(x, y, 2);
    }
    return fit;
}

double Evaluate(const std::array<double, 4>& c, double x) {
    return ((c[3] * x + c[2]) * x + c[1]) * x + c[0];
}

double Slope(const std::array<double, 4>& c, double x) {
    return (3 * c[3] * x + 2 * c[2]) * x + c[1];
}

std::array<double, 4> AsArray(const TEnergyCalibration& e) {
    return {e.C0, e.C1, e.C2, e.C3};
}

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

// --- Positions of lines in their neighbourhood -------------------------------

// One line of a region: where the preliminary calibration puts it (entry,
// on the scale on which entry i covers [i, i + 1)) and its width there.
struct TComponent {
    double Centre = 0;
    double Sigma = 0;
};

// The fit of a region: every component a Gaussian of the region's common
// shift and width factor, on a straight background. (A step under each
// peak or a curved background would trade with the neighbours' areas and
// leave the positions less certain.)
struct TRegionFit {
    bool Ok = false;
    double Shift = 0;       // entries
    double WidthFactor = 1; // of every component's width
    double ShiftUncertainty = 0;
    double Significance = 0; // of the first component's area
};

class TRegion {
public:
    // The counts of `y` over [from, to) in bins of `bin` entries.
    TRegion(const std::vector<double>& y, int from, int to, int bin,
            std::vector<TComponent> components)
        : Components(std::move(components)) {
        for (int a = from; a + bin <= to; a += bin) {
            double sum = 0;
            for (int i = a; i < a + bin; ++i) {
                sum += y[i];
            }
            X.push_back(a + 0.5 * bin);
            Y.push_back(sum);
        }
        // Weights from the counts smoothed over three bins: single low
        // bins would otherwise weigh most.
        for (std::size_t i = 0; i < Y.size(); ++i) {
            const std::size_t a = i > 0 ? i - 1 : i;
            const std::size_t b = std::min(Y.size() - 1, i + 1);
            double mean = 0;
            for (std::size_t k = a; k <= b; ++k) {
                mean += Y[k];
            }
            W.push_back(1 / std::max(mean / static_cast<double>(b - a + 1), 1.0));
        }
        Centre = Components.front().Centre;
        Scale = 3 * Components.front().Sigma;
    }

    int Points() const { return static_cast<int>(X.size()); }

    // Levenberg-Marquardt over the shift, the width factor, the areas and
    // the background; an area that comes out negative leaves the fit (the
    // first component's stays) and it is fitted again.
    TRegionFit Fit() const {
        TRegionFit result;
        const int k = static_cast<int>(Components.size());
        if (Points() < 8 || !(Components.front().Sigma > 0)) {
            return result;
        }
        // Parameters: shift, factor, areas (k), background (2).
        const int total = 2 + k + 2;
        std::vector<char> active(total, 1);
        std::vector<double> p(total, 0.0);
        p[1] = 1;
        for (int round = 0; round <= k; ++round) {
            std::vector<double> covariance;
            double chi2 = 0;
            if (!Levenberg(p, active, chi2, covariance)) {
                return result;
            }
            int worst = -1;
            for (int j = 3; j < 2 + k; ++j) {
                if (active[j] && p[j] < 0 && (worst < 0 || p[j] < p[worst])) {
                    worst = j;
                }
            }
            if (worst >= 0) {
                active[worst] = 0;
                p[worst] = 0;
                continue;
            }
            const double sigma = Components.front().Sigma;
            if (!(p[1] > 0.6 && p[1] < 1.6) || !(std::abs(p[0]) < 0.8 * sigma) || !(p[2] > 0)) {
                return result;
            }
            const int free =
                Points() - static_cast<int>(std::count(active.begin(), active.end(), 1));
            const double scatter = free > 0 ? std::max(1.0, chi2 / free) : 1.0;
            const int m = total;
            result.Ok = true;
            result.Shift = p[0];
            result.WidthFactor = p[1];
            result.ShiftUncertainty = std::sqrt(std::max(0.0, covariance[0]) * scatter);
            const double areaError = std::sqrt(std::max(0.0, covariance[2 * m + 2]) * scatter);
            result.Significance = areaError > 0 ? p[2] / areaError : 0;
            return result;
        }
        return result;
    }

private:
    // The model at point i and its derivatives by every parameter.
    double Model(const std::vector<double>& p, const std::vector<char>& active, int i,
                 std::vector<double>& d) const {
        const int k = static_cast<int>(Components.size());
        std::fill(d.begin(), d.end(), 0.0);
        double m = 0;
        for (int j = 0; j < k; ++j) {
            const double s = Components[j].Sigma * p[1];
            const double z = (X[i] - Components[j].Centre - p[0]) / s;
            const double g = std::exp(-0.5 * z * z);
            const double area = active[2 + j] ? p[2 + j] : 0;
            m += area * g;
            d[2 + j] = g;
            d[0] += area * g * z / s;
            d[1] += area * g * z * z / p[1];
        }
        const double u = (X[i] - Centre) / Scale;
        d[2 + k] = 1;
        d[3 + k] = u;
        m += p[2 + k] + p[3 + k] * u;
        return m;
    }

    double ChiSquare(const std::vector<double>& p, const std::vector<char>& active) const {
        std::vector<double> d(p.size());
        double sum = 0;
        for (int i = 0; i < Points(); ++i) {
            const double r = Y[i] - Model(p, active, i, d);
            sum += W[i] * r * r;
        }
        return sum;
    }

    // Minimises the chi-square over the active parameters from `p`; the
    // covariance (weights 1 / counts) of all parameters, row-major.
    bool Levenberg(std::vector<double>& p, const std::vector<char>& active, double& chi2,
                   std::vector<double>& covariance) const {
        const int total = static_cast<int>(p.size());
        std::vector<int> idx;
        for (int j = 0; j < total; ++j) {
            if (active[j]) {
                idx.push_back(j);
            }
        }
        const int m = static_cast<int>(idx.size());
        std::vector<double> d(total);
        std::vector<double> a, b;
        const auto normal = [&](const std::vector<double>& q) {
            a.assign(static_cast<std::size_t>(m * m), 0.0);
            b.assign(m, 0.0);
            for (int i = 0; i < Points(); ++i) {
                const double r = Y[i] - Model(q, active, i, d);
                for (int r1 = 0; r1 < m; ++r1) {
                    const double dr = W[i] * d[idx[r1]];
                    for (int c = r1; c < m; ++c) {
                        a[r1 * m + c] += dr * d[idx[c]];
                    }
                    b[r1] += dr * r;
                }
            }
            for (int r1 = 0; r1 < m; ++r1) {
                for (int c = 0; c < r1; ++c) {
                    a[r1 * m + c] = a[c * m + r1];
                }
            }
        };
        // The linear parameters first, at the given shift and width.
        {
            normal(p);
            std::vector<int> linear;
            for (int r1 = 0; r1 < m; ++r1) {
                if (idx[r1] >= 2) {
                    linear.push_back(r1);
                }
            }
            const int l = static_cast<int>(linear.size());
            std::vector<double> al(static_cast<std::size_t>(l * l)), bl(l), x;
            for (int r1 = 0; r1 < l; ++r1) {
                for (int c = 0; c < l; ++c) {
                    al[r1 * l + c] = a[linear[r1] * m + linear[c]];
                }
                bl[r1] = b[linear[r1]];
            }
            if (SolveDense(al, bl, l, x)) {
                for (int r1 = 0; r1 < l; ++r1) {
                    p[idx[linear[r1]]] += x[r1];
                }
            }
        }
        chi2 = ChiSquare(p, active);
        double lambda = 1e-3;
        for (int iteration = 0; iteration < 60; ++iteration) {
            normal(p);
            std::vector<double> damped = a, step;
            for (int r1 = 0; r1 < m; ++r1) {
                damped[r1 * m + r1] *= 1 + lambda;
            }
            if (!SolveDense(damped, b, m, step)) {
                lambda *= 10;
                if (lambda > 1e8) {
                    break;
                }
                continue;
            }
            std::vector<double> next = p;
            for (int r1 = 0; r1 < m; ++r1) {
                next[idx[r1]] += step[r1];
            }
            if (!(next[1] > 0.3)) {
                lambda *= 10;
                continue;
            }
            const double trial = ChiSquare(next, active);
            if (trial < chi2) {
                const bool small = chi2 - trial < 1e-7 * chi2 + 1e-9;
                p = next;
                chi2 = trial;
                lambda = std::max(lambda / 10, 1e-9);
                if (small) {
                    break;
                }
            } else {
                lambda *= 10;
                if (lambda > 1e8) {
                    break;
                }
            }
        }
        if (!std::isfinite(chi2)) {
            return false;
        }
        // Covariance: the inverse of the normal matrix, column by column.
        normal(p);
        covariance.assign(static_cast<std::size_t>(total * total), 0.0);
        for (int c = 0; c < m; ++c) {
            std::vector<double> unit(m, 0.0), column;
            unit[c] = 1;
            if (!SolveDense(a, unit, m, column)) {
                return false;
            }
            for (int r1 = 0; r1 < m; ++r1) {
                covariance[idx[r1] * total + idx[c]] = column[r1];
            }
        }
        return true;
    }

    std::vector<TComponent> Components;
    std::vector<double> X, Y, W;
    double Centre = 0, Scale = 1;
};

// A line's position in its region.
struct TLinePosition {
    bool Ok = false;
    double Position = 0;    // entry, on the scale on which entry i covers [i, i + 1)
    double Uncertainty = 0; // entries, one standard deviation
    double Width = 0;       // sigma, entries
    double Significance = 0;
    double Unresolved = 0; // keV to the nearest neighbour too close to be told apart; 0: none
};

// The position of the line at `energy`: its region spans 2.5 widths on each
// side and takes in the set's other lines and the neighbour lines there
// (and the tails of those just outside). `entryOf` and `sigmaOf` give the
// preliminary entry and width of an energy; `others` are the set's lines.
TLinePosition PositionInRegion(const std::vector<double>& y, double energy,
                               const std::vector<double>& others,
                               const std::function<double(double)>& entryOf,
                               const std::function<double(double)>& sigmaOf) {
    TLinePosition result;
    const int n = static_cast<int>(y.size());
    const double centre = entryOf(energy);
    const double sigma = sigmaOf(energy);
    if (!(sigma > 0 && sigma < n) || !(centre >= 0 && centre < n)) {
        return result;
    }
    std::vector<double> candidates(others);
    candidates.insert(candidates.end(), std::begin(NeighbourLines), std::end(NeighbourLines));
    // The region: three widths on each side, widened to two widths beyond
    // every line in it, at most five widths from the line.
    std::vector<double> chosen = {energy};
    double lo = centre - 3 * sigma, hi = centre + 3 * sigma;
    for (int pass = 0; pass < 3; ++pass) {
        for (const double e : candidates) {
            const double x = entryOf(e);
            const double reach = 2 * sigmaOf(e);
            if (!(x > lo - reach && x < hi + reach) ||
                std::find(chosen.begin(), chosen.end(), e) != chosen.end()) {
                continue;
            }
            // Lines within 1.2 widths of one already in the region cannot
            // be told apart from it: the first keeps the place.
            bool apart = true;
            for (const double c : chosen) {
                if (std::abs(entryOf(c) - x) < 1.2 * sigmaOf(e)) {
                    apart = false;
                    if (c == energy && std::abs(e - energy) > 1 &&
                        (result.Unresolved == 0 || std::abs(e - energy) < result.Unresolved)) {
                        result.Unresolved = std::abs(e - energy);
                    }
                }
            }
            if (apart) {
                chosen.push_back(e);
                lo = std::min(lo, x - 2 * sigmaOf(e));
                hi = std::max(hi, x + 2 * sigmaOf(e));
            }
        }
    }
    // At most five widths from the line: a line beyond that edge leaves the
    // region, which then ends 2.5 of its widths before it.
    lo = std::max({lo, centre - 5 * sigma, 0.0});
    hi = std::min({hi, centre + 5 * sigma, static_cast<double>(n)});
    std::vector<TComponent> components;
    for (const double e : chosen) {
        const double x = entryOf(e);
        const double s = sigmaOf(e);
        if (e == energy || (x > lo + 0.5 * s && x < hi - 0.5 * s)) {
            components.push_back({x, s});
        } else if (x > centre) {
            hi = std::max(std::min(hi, x - 2.5 * s), centre + 1.5 * sigma);
        } else {
            lo = std::min(std::max(lo, x + 2.5 * s), centre - 1.5 * sigma);
        }
    }
    // Within the spectrum.
    lo = std::max(lo, 0.0);
    hi = std::min(hi, static_cast<double>(n));
    if (!(hi - lo >= 8)) {
        return result;
    }
    const int bin = std::max(1, static_cast<int>(sigma / 3));
    const TRegion region(y, static_cast<int>(std::floor(lo)), static_cast<int>(std::ceil(hi)), bin,
                         std::move(components));
    const TRegionFit fit = region.Fit();
    if (!fit.Ok) {
        return result;
    }
    result.Ok = true;
    result.Position = centre + fit.Shift;
    result.Uncertainty = fit.ShiftUncertainty;
    result.Width = sigma * fit.WidthFactor;
    result.Significance = fit.Significance;
    return result;
}

// Channel (entry) as a polynomial of the energy through weighted points:
// quadratic from four points on, else straight; from five points on, the
// point farthest off by its uncertainty is left out while it lies more
// than three uncertainties and a channel off, at most two times.
std::optional<std::array<double, 4>>
RobustEntryOfEnergy(std::vector<double> e, std::vector<double> c, std::vector<double> u) {
    const auto weights = [&] {
        std::vector<double> w;
        for (const double v : u) {
            w.push_back(PositionWeight(v));
        }
        return w;
    };
    auto fit = FitLeastSquaresPolynomial(e, c, e.size() >= 4 ? 2 : 1, weights());
    for (int dropped = 0; fit && dropped < 2 && e.size() >= 5; ++dropped) {
        std::size_t worst = 0;
        double worstOff = -1;
        for (std::size_t i = 0; i < e.size(); ++i) {
            const double off = std::abs(c[i] - Evaluate(*fit, e[i]));
            const double score = off / std::sqrt(PositionVariance(u[i]));
            if (off > 1 && score > 3 && score > worstOff) {
                worst = i;
                worstOff = score;
            }
        }
        if (worstOff < 0) {
            break;
        }
        e.erase(e.begin() + static_cast<long>(worst));
        c.erase(c.begin() + static_cast<long>(worst));
        u.erase(u.begin() + static_cast<long>(worst));
        fit = FitLeastSquaresPolynomial(e, c, 2, weights());
    }
    return fit;
}

// The lines found, and those that share their peak with another line of
// the set, placed by the fits of their regions: each time from the
// calibration through the positions before, until they settle (at most
// four times). A line whose region does not fit keeps its Gaussian's
// position; a line that shares its peak is found when its region shows it
// clearly.
void PlaceInRegions(const std::vector<double>& counts, double offset,
                    const std::vector<char>& blended, std::vector<TAutoLine>& lines) {
    const std::vector<TAutoLine> searched = lines; // as the peak search left them
    for (int pass = 0; pass < 4; ++pass) {
        std::vector<double> e, c, u;
        for (const TAutoLine& l : lines) {
            if (l.Found) {
                e.push_back(l.Energy);
                c.push_back(l.Channel - offset);
                u.push_back(l.Uncertainty);
            }
        }
        if (e.size() < 2) {
            return;
        }
        const auto preliminary = RobustEntryOfEnergy(e, c, u);
        if (!preliminary) {
            return;
        }
        // The width as a scintillator's: sigma in keV as the square root of
        // the energy, by the median of the lines found.
        std::vector<double> ratio;
        for (const TAutoLine& l : lines) {
            const double slope = Slope(*preliminary, l.Energy);
            if (l.Found && slope > 0 && l.TrueWidth > 0) {
                ratio.push_back(l.TrueWidth / slope / std::sqrt(l.Energy));
            }
        }
        if (ratio.empty()) {
            return;
        }
        std::sort(ratio.begin(), ratio.end());
        const double r = ratio[ratio.size() / 2];
        const auto entryOf = [&](double energy) { return Evaluate(*preliminary, energy); };
        const auto sigmaOf = [&](double energy) {
            return r * std::sqrt(std::max(energy, 1.0)) *
                   std::max(Slope(*preliminary, energy), 1e-9);
        };
        std::vector<TAutoLine> placed = lines;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (!lines[k].Found && !blended[k]) {
                continue;
            }
            std::vector<double> others;
            for (std::size_t j = 0; j < lines.size(); ++j) {
                if (j != k) {
                    others.push_back(lines[j].Energy);
                }
            }
            const TLinePosition p =
                PositionInRegion(counts, lines[k].Energy, others, entryOf, sigmaOf);
            // A line without a peak of its own is found only while its
            // region shows it clearly.
            TAutoLine& line = placed[k];
            if (!searched[k].Found &&
                (!p.Ok || p.Significance < 5 || p.Uncertainty > 0.3 * p.Width)) {
                line = searched[k];
                continue;
            }
            if (!p.Ok) {
                continue;
            }
            if (!line.Found) {
                line.Found = true;
                line.Note.clear();
            }
            line.Channel = p.Position + offset;
            line.TrueWidth = p.Width;
            // A neighbour too close to be told apart may pull the peak by
            // a part of the distance.
            const double pull = 0.3 * p.Unresolved * Slope(*preliminary, line.Energy);
            line.Uncertainty = std::sqrt(p.Uncertainty * p.Uncertainty + pull * pull);
        }
        // Done when no line moved by more than a tenth of its uncertainty.
        bool settled = true;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            settled = settled && lines[k].Found == placed[k].Found &&
                      std::abs(lines[k].Channel - placed[k].Channel) <= 0.1 * placed[k].Uncertainty;
        }
        lines = std::move(placed);
        if (settled) {
            break;
        }
    }
}

QString LineLabel(const QString& name, double energy, char separator) {
    return name + QLatin1Char(' ') + Number(energy, 1, separator) + QStringLiteral(" keV");
}

QString LineLabel(const TAutoLine& line, char separator) {
    return LineLabel(line.Name, line.Energy, separator);
}

// The peak of each line (-1 for none) with the reason where there is none,
// and the significance the peaks found bring.
struct TAssignmentOutcome {
    std::vector<int> PeakOf;
    std::vector<QString> Notes;
    std::vector<char> Blended; // the line shares its peak with another of the set
    double Score = 0;
};

// Every line near the channel of the fit through a first assignment: within
// a width or 2.5 % of the channel, or `close`ly: half a width and 1.5 %. Lines that
// claim the same peak are a blend and are left without one.
TAssignmentOutcome RefineAssignment(const std::vector<TAssignment>& assigned,
                                    const std::vector<TSearchPeak>& peaks,
                                    const std::vector<TReferenceLine>& lines, int n, double offset,
                                    char sep, bool close = false) {
    TAssignmentOutcome o;
    o.PeakOf.assign(lines.size(), -1);
    o.Notes.assign(lines.size(), QString());
    o.Blended.assign(lines.size(), 0);
    const auto approx = assigned.size() >= 2 ? EntryOfEnergy(assigned, peaks, lines) : std::nullopt;
    if (!approx) {
        std::fill(o.Notes.begin(), o.Notes.end(),
                  QCoreApplication::translate("TAutoCalibrationForm", "no matching peak pattern"));
        return o;
    }
    std::vector<int> claims(peaks.size(), 0);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const double x = Evaluate(*approx, lines[l].Energy);
        if (!(x >= 0 && x < n)) {
            o.Notes[l] =
                QCoreApplication::translate("TAutoCalibrationForm", "outside the spectrum");
            continue;
        }
        // The nearest of the peaks within 1 width or 2.5 % of the channel
        // that stand out at least 0.3 times as clearly as the clearest there.
        const auto within = [&](std::size_t s) {
            const double d = std::abs(peaks[s].Position - x);
            return close ? d <= 0.5 * peaks[s].Width + 0.015 * x + 2
                         : d <= std::max(peaks[s].Width, 0.025 * x + 2);
        };
        const int chosen = NearestClearPeak(peaks, x, within);
        if (chosen < 0) {
            o.Notes[l] =
                QCoreApplication::translate("TAutoCalibrationForm", "no peak near channel %1")
                    .arg(Number(x + offset, 0, sep));
            continue;
        }
        o.PeakOf[l] = chosen;
        ++claims[chosen];
    }
    for (std::size_t l = 0; l < lines.size(); ++l) {
        if (o.PeakOf[l] < 0 || claims[o.PeakOf[l]] < 2) {
            continue;
        }
        QStringList others;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (k != l && o.PeakOf[k] == o.PeakOf[l]) {
                others << LineLabel(lines[k].Name, lines[k].Energy, sep);
            }
        }
        o.Notes[l] = QCoreApplication::translate("TAutoCalibrationForm", "blended with %1")
                         .arg(others.join(QStringLiteral(", ")));
    }
    for (std::size_t l = 0; l < lines.size(); ++l) {
        if (o.PeakOf[l] >= 0 && claims[o.PeakOf[l]] >= 2) {
            o.PeakOf[l] = -1;
            o.Blended[l] = 1;
        }
        if (o.PeakOf[l] >= 0) {
            o.Score += LineWeight(peaks[o.PeakOf[l]]);
        }
    }
    return o;
}

} // namespace

// --- Line sets ----------------------------------------------------------------

std::vector<TReferenceLine> NaturalReferenceLines() {
    return {{"Pb-212", 238.6}, {"Pb-214", 351.9},  {"Tl-208", 583.2},
            {"Bi-214", 609.3}, {"Ac-228", 911.2},  {"Bi-214", 1120.3},
            {"K-40", 1460.8},  {"Bi-214", 1764.5}, {"Tl-208", 2614.5}};
}

std::vector<TReferenceLine> SourceReferenceLines() {
    return {{"Am-241", 59.5},
            {"Cs-137", 661.7},
            {"Co-60", 1173.2},
            {"Co-60", 1332.5},
            {"K-40", 1460.8}};
}

std::vector<TReferenceLine> PeakListReferenceLines(const TPeakList& list) {
    std::vector<TReferenceLine> lines;
    for (int i = 0; i < UsablePeaks(list); ++i) {
        const TPeakEntry peak = list.Peak[i];
        if (peak.Energy > 0) {
            lines.push_back({PeakNameToText(peak), static_cast<double>(peak.Energy)});
        }
    }
    return lines;
}

std::vector<TReferenceLine> LibraryReferenceLines(const TNuclideList& library) {
    std::vector<TReferenceLine> lines;
    std::set<int> energies;
    for (int i = 0; i < std::clamp(library.Size, 0, MaxLibraryEntries); ++i) {
        const TPeakEntry peak = library.Peak[i];
        if (peak.Energy > 0 && energies.insert(peak.Energy).second) {
            lines.push_back({PeakNameToText(peak), static_cast<double>(peak.Energy)});
        }
    }
    return lines;
}

int TAutoCalibrationResult::LinesFound() const {
    return static_cast<int>(
        std::count_if(Lines.begin(), Lines.end(), [](const TAutoLine& l) { return l.Found; }));
}

// --- Search -----------------------------------------------------------------

std::vector<TSearchPeak> SearchPeaks(const std::vector<double>& counts, double minSignificance) {
    const int n = static_cast<int>(std::min<std::size_t>(counts.size(), MaxChannels));
    std::vector<TSearchPeak> found;
    if (n < 8) {
        return found;
    }
    // Prefix sums of the counts.
    std::vector<double> sum(n + 1, 0.0);
    for (int i = 0; i < n; ++i) {
        sum[i + 1] = sum[i] + Clean(counts[i]);
    }
    const auto range = [&](int a, int b) { return sum[b] - sum[a]; }; // [a, b)
    const int scales = static_cast<int>(SearchScales.size());
    // significance[k][c] of the filter at resolution k centred on entry c.
    std::vector<std::vector<double>> significance(scales, std::vector<double>(n, 0.0));
    const auto widthAt = [](double k, int c) {
        const double sigma = std::max(0.8, k * std::sqrt(static_cast<double>(c)));
        return std::max(1, static_cast<int>(std::lround(1.18 * sigma - 0.5)));
    };
    for (int k = 0; k < scales; ++k) {
        for (int c = 0; c < n; ++c) {
            const int h = widthAt(SearchScales[k], c);
            const int width = 2 * h + 1;
            const int a = c - h - width;
            const int b = c + h + 1 + width;
            if (a < 0 || b > n) {
                continue;
            }
            const double centre = range(c - h, c + h + 1);
            const double flanks = range(a, c - h) + range(c + h + 1, b);
            const double net = centre - 0.5 * flanks;
            significance[k][c] = net / std::sqrt(centre + 0.25 * flanks + 1);
        }
    }
    // The detector's resolution: at each channel the narrowest scale that
    // shows it nearly (75 %) as clearly as the best one; over the six
    // clearest maxima above the lowest tenth of the spectrum, the median of
    // those scales. Wider scales would merge neighbouring lines into one
    // (a line on a Compton edge stands out most at a wide scale), narrower
    // ones split noise.
    std::vector<double> clearest(n, 0.0);
    std::vector<int> narrowest(n, 0);
    for (int c = 0; c < n; ++c) {
        for (int k = 0; k < scales; ++k) {
            clearest[c] = std::max(clearest[c], significance[k][c]);
        }
        for (int k = 0; k < scales; ++k) {
            if (significance[k][c] >= 0.75 * clearest[c]) {
                narrowest[c] = k;
                break;
            }
        }
    }
    std::vector<std::pair<double, int>> maxima; // significance, scale
    for (int c = std::max(1, n / 10); c + 1 < n; ++c) {
        const int reach = widthAt(SearchScales[narrowest[c]], c);
        bool maximum = clearest[c] > 0;
        for (int d = std::max(0, c - reach); d <= std::min(n - 1, c + reach) && maximum; ++d) {
            maximum = d == c || clearest[d] < clearest[c] || (clearest[d] == clearest[c] && d > c);
        }
        if (maximum) {
            maxima.emplace_back(clearest[c], narrowest[c]);
        }
    }
    std::sort(maxima.begin(), maxima.end(), std::greater<>());
    if (maxima.size() > 6) {
        maxima.resize(6);
    }
    int resolution = scales / 2;
    if (!maxima.empty()) {
        std::vector<int> k;
        for (const auto& m : maxima) {
            k.push_back(m.second);
        }
        std::sort(k.begin(), k.end());
        resolution = k[(k.size() - 1) / 2];
    }
    const int firstScale = std::max(0, resolution - 1);
    const int lastScale = std::min(scales - 1, resolution + 1);
    std::vector<double> best(n, 0.0), bestWidth(n, 0.0);
    for (int c = 0; c < n; ++c) {
        for (int k = firstScale; k <= lastScale; ++k) {
            if (significance[k][c] > best[c]) {
                best[c] = significance[k][c];
                bestWidth[c] = (2 * widthAt(SearchScales[k], c) + 1) / CentrePerSigma;
            }
        }
    }
    for (int c = 1; c + 1 < n; ++c) {
        if (!(best[c] >= minSignificance)) {
            continue;
        }
        const int reach = std::max(1, static_cast<int>(std::lround(bestWidth[c])));
        bool maximum = true;
        for (int d = std::max(0, c - reach); d <= std::min(n - 1, c + reach) && maximum; ++d) {
            maximum = d == c || best[d] < best[c] || (best[d] == best[c] && d > c);
        }
        if (!maximum) {
            continue;
        }
        // Sub-channel position from the parabola through the best significance.
        const double l = best[c - 1], m = best[c], r = best[c + 1];
        const double denominator = l - 2 * m + r;
        double shift = denominator < 0 ? 0.5 * (l - r) / denominator : 0;
        shift = std::clamp(shift, -0.5, 0.5);
        found.push_back({c + shift, bestWidth[c], best[c]});
    }
    return found;
}

// --- Input ------------------------------------------------------------------

TAutoCalibrationInput AutoCalibrationInputOf(const TSampleFile& sample,
                                             std::vector<TReferenceLine> lines,
                                             char decimalSeparator) {
    TAutoCalibrationInput input;
    const TSpectrum& spectrum = sample.Sample.Spectrum;
    const int n = UsableChannels(spectrum);
    input.Counts.resize(n);
    for (int i = 0; i < n; ++i) {
        input.Counts[i] = spectrum.Channel[i];
    }
    input.Offset = spectrum.Offset;
    input.DecimalSeparator = decimalSeparator;
    const TEnergyCalibration ecal = sample.Calibration.ECal;
    const std::array<double, 4> c = AsArray(ecal);
    bool usable = std::all_of(c.begin(), c.end(), [](double v) { return std::isfinite(v); });
    int inside = 0;
    double previous = -1e300;
    std::vector<double> energies;
    for (const TReferenceLine& l : lines) {
        energies.push_back(l.Energy);
    }
    std::sort(energies.begin(), energies.end());
    for (const double e : energies) {
        const double channel = Evaluate(c, e);
        usable = usable && channel > previous && Slope(c, e) > 0;
        previous = channel;
        inside += channel >= input.Offset && channel < input.Offset + n ? 1 : 0;
    }
    if (usable && inside >= 3) {
        input.Current = ecal;
    }
    input.Lines = std::move(lines);
    return input;
}

// --- The calibration ---------------------------------------------------------

TAutoCalibrationResult AutoCalibrate(const TAutoCalibrationInput& input) {
    TAutoCalibrationResult result;
    const char sep = input.DecimalSeparator;
    const int n = static_cast<int>(std::min<std::size_t>(input.Counts.size(), MaxChannels));
    std::vector<double> counts(n);
    for (int i = 0; i < n; ++i) {
        counts[i] = Clean(input.Counts[i]);
    }
    // Lines by energy, each energy once.
    std::vector<TReferenceLine> lines;
    for (const TReferenceLine& l : input.Lines) {
        if (std::isfinite(l.Energy) && l.Energy > 0) {
            lines.push_back(l);
        }
    }
    std::stable_sort(
        lines.begin(), lines.end(),
        [](const TReferenceLine& a, const TReferenceLine& b) { return a.Energy < b.Energy; });
    lines.erase(std::unique(lines.begin(), lines.end(),
                            [](const TReferenceLine& a, const TReferenceLine& b) {
                                return a.Energy == b.Energy;
                            }),
                lines.end());
    for (const TReferenceLine& l : lines) {
        TAutoLine line;
        line.Name = l.Name;
        line.Energy = l.Energy;
        result.Lines.push_back(line);
    }
    const auto refuse = [&](const QString& why) {
        QStringList found;
        for (const TAutoLine& l : result.Lines) {
            if (l.Found) {
                found << LineLabel(l, sep) + QStringLiteral(" (") +
                             QCoreApplication::translate("TAutoCalibrationForm", "channel") +
                             QLatin1Char(' ') + Number(l.Channel, 1, sep) + QLatin1Char(')');
            }
        }
        result.Ok = false;
        result.ECal = {};
        result.WCal = {};
        result.Message =
            QCoreApplication::translate("TAutoCalibrationForm",
                                        "Not calibrated: %1. Lines found: %2.")
                .arg(why, found.isEmpty()
                              ? QCoreApplication::translate("TAutoCalibrationForm", "none")
                              : found.join(QStringLiteral(", ")));
        return result;
    };

    result.Peaks = SearchPeaks(counts, 3.5);
    const std::vector<TSearchPeak>& peaks = result.Peaks;
    const double offset = input.Offset;

    // First assignment near the current calibration and by the pattern of
    // the strongest peaks; each is refined, and the one that finds more
    // (and more significant) peaks wins, so a calibration of another
    // detector cannot mislead the search.
    TAssignmentOutcome chosen;
    if (input.Current) {
        std::vector<double> predicted;
        const std::array<double, 4> c = AsArray(*input.Current);
        for (const TReferenceLine& l : lines) {
            predicted.push_back(Evaluate(c, l.Energy) - offset);
        }
        chosen = RefineAssignment(MatchPredicted(peaks, predicted), peaks, lines, n, offset, sep);
    }
    {
        TAssignmentOutcome pattern =
            RefineAssignment(MatchPattern(peaks, lines, counts), peaks, lines, n, offset, sep);
        // The sample's own calibration is kept unless the pattern finds
        // clearly more.
        if (!input.Current || pattern.Score > 1.25 * chosen.Score + 0.5) {
            chosen = std::move(pattern);
            result.MatchedByPattern = true;
        }
    }
    // Closer (1.5 % of the channel and half a width), from the fit through
    // every line found so far, until the lines found stay the same: it
    // reaches lines beyond those of the first assignment and drops peaks
    // that only the first, rougher fit put near a line.
    std::vector<TSearchPeak> centred = peaks; // found peaks at their Gaussian's centre
    for (int pass = 0; pass < 4; ++pass) {
        std::vector<TAssignment> found;
        for (std::size_t l = 0; l < lines.size(); ++l) {
            const int p = chosen.PeakOf[l];
            if (p >= 0) {
                found.push_back({static_cast<int>(l), p});
                const TPeakFit fit = FitPeak(counts, peaks[p].Position, peaks[p].Width);
                if (fit.Ok) {
                    centred[p].Position = fit.Position;
                }
            }
        }
        TAssignmentOutcome again = RefineAssignment(found, centred, lines, n, offset, sep, true);
        const auto count = [](const TAssignmentOutcome& o) {
            return std::count_if(o.PeakOf.begin(), o.PeakOf.end(), [](int p) { return p >= 0; });
        };
        if (count(again) < 3 || again.PeakOf == chosen.PeakOf) {
            if (count(again) >= 3) {
                chosen = std::move(again);
            }
            break;
        }
        chosen = std::move(again);
    }
    const std::vector<int>& peakOf = chosen.PeakOf;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        result.Lines[l].Note = chosen.Notes[l];
    }

    // Positions and true widths from a Gaussian on the counts (on a curved
    // background), and the widths for the resolution from one on a straight
    // background.
    std::vector<char> gaussian(lines.size(), 0);
    std::vector<double> resolutionWidth(lines.size(), 0.0);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        if (peakOf[l] < 0) {
            continue;
        }
        const TSearchPeak& peak = peaks[peakOf[l]];
        const TPeakFit fit = FitPeak(counts, peak.Position, peak.Width);
        TAutoLine& line = result.Lines[l];
        line.Found = true;
        line.Channel = (fit.Ok ? fit.Position : peak.Position) + offset;
        line.TrueWidth = fit.Ok ? fit.Width : peak.Width;
        gaussian[l] = fit.Ok;
        const TPeakFit straight = FitPeak(counts, peak.Position, peak.Width, false);
        resolutionWidth[l] = straight.Ok ? straight.Width : line.TrueWidth;
        // On the scale of the evaluation, on which channel j covers [j, j + 1).
        line.Channel += 0.5;
        line.Uncertainty = 0.5 * line.TrueWidth;
    }
    PlaceInRegions(counts, offset, chosen.Blended, result.Lines);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        if (result.Lines[l].Found && !(resolutionWidth[l] > 0)) {
            resolutionWidth[l] = result.Lines[l].TrueWidth;
        }
    }
    if (result.LinesFound() < 3) {
        return refuse(
            QCoreApplication::translate("TAutoCalibrationForm", "fewer than three lines found"));
    }

    // Energy: channel as a polynomial of the energy, the worst line left out
    // while it lies far off the others.
    std::vector<int> used;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        if (result.Lines[l].Found) {
            used.push_back(static_cast<int>(l));
        }
    }
    const double end = offset + n;
    struct TEnergyFit {
        bool Ok = false;
        std::array<double, 4> Coefficients{};
        int Degree = 2;
        std::vector<double> Residuals; // keV, per line of `used`
        bool Rising = false;
    };
    // Quadratic, or cubic when five lines or more and the cubic halves the
    // residual variance; the quadratic also where only it rises.
    const auto fitLines = [&](const std::vector<int>& which) {
        TEnergyFit fit;
        std::vector<double> e, c, w;
        for (const int l : which) {
            e.push_back(result.Lines[l].Energy);
            c.push_back(result.Lines[l].Channel);
            w.push_back(PositionWeight(result.Lines[l].Uncertainty));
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
    };
    TEnergyFit fit;
    for (;;) {
        fit = fitLines(used);
        if (!fit.Ok) {
            return refuse(QCoreApplication::translate("TAutoCalibrationForm",
                                                      "the energy calibration cannot be fitted"));
        }
        const int m = static_cast<int>(used.size());
        if (m <= 4) {
            break;
        }
        const std::vector<double>& r = fit.Residuals;
        // The line farthest off by its uncertainty.
        const auto offBy = [&](int i) {
            const TAutoLine& line = result.Lines[used[i]];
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
        const TAutoLine& w = result.Lines[used[worst]];
        const double sigmaKeV = w.TrueWidth / std::max(1e-9, Slope(fit.Coefficients, w.Energy));
        // A peak no single Gaussian fits is a blend of lines the set does
        // not name: it is held to a closer limit.
        // A line off by no more than its own uncertainty (three times) stays.
        const double uncertaintyKeV =
            3 * w.Uncertainty / std::max(1e-9, Slope(fit.Coefficients, w.Energy));
        const double limit = gaussian[used[worst]]
                                 ? std::max({4 * others, 0.2 * sigmaKeV, uncertaintyKeV})
                                 : std::max({2 * others, 0.1 * sigmaKeV, uncertaintyKeV});
        if (std::abs(r[worst]) <= limit) {
            break;
        }
        result.Lines[used[worst]].Note =
            QCoreApplication::translate("TAutoCalibrationForm",
                                        "left out: %1 keV off the energy fit")
                .arg(Number(r[worst], 1, sep));
        used.erase(used.begin() + worst);
    }
    if (!fit.Rising && used.size() >= 4) {
        // One line that bends the calibration back: the rising fit without
        // it that follows the others most closely.
        int dropped = -1;
        TEnergyFit best;
        double bestSquares = 0;
        for (std::size_t i = 0; i < used.size(); ++i) {
            std::vector<int> others = used;
            others.erase(others.begin() + static_cast<long>(i));
            const TEnergyFit trial = fitLines(others);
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
            result.Lines[used[dropped]].Note = QCoreApplication::translate(
                "TAutoCalibrationForm",
                "left out: the calibration through it does not rise over the spectrum");
            used.erase(used.begin() + dropped);
            fit = best;
        }
    }
    if (!fit.Rising) {
        // Lines that span a small part of the spectrum cannot hold a
        // curvature over the rest of it: the straight line through them.
        std::vector<double> e, c;
        for (const int l : used) {
            e.push_back(result.Lines[l].Energy);
            c.push_back(result.Lines[l].Channel);
        }
        if (const auto line = FitLeastSquaresPolynomial(e, c, 1);
            line && RisesOverSpectrum(*line, *std::max_element(e.begin(), e.end()), end)) {
            fit.Coefficients = *line;
            fit.Degree = 1;
            fit.Rising = true;
            for (std::size_t i = 0; i < e.size(); ++i) {
                fit.Residuals[i] = (c[i] - Evaluate(*line, e[i])) / Slope(*line, e[i]);
            }
        }
    }
    if (!fit.Rising) {
        return refuse(QCoreApplication::translate(
            "TAutoCalibrationForm",
            "the energy calibration does not rise over the whole spectrum"));
    }
    const std::array<double, 4> ecal = fit.Coefficients;
    const std::vector<double>& residuals = fit.Residuals;
    TEnergyCalibration energy{};
    energy.C0 = static_cast<float>(ecal[0]);
    energy.C1 = static_cast<float>(ecal[1]);
    energy.C2 = static_cast<float>(ecal[2]);
    energy.C3 = static_cast<float>(ecal[3]);
    const std::array<double, 4> stored = AsArray(energy);
    double squareSum = 0;
    for (std::size_t i = 0; i < used.size(); ++i) {
        TAutoLine& line = result.Lines[used[i]];
        line.UsedForEnergy = true;
        line.Residual = residuals[i];
        squareSum += residuals[i] * residuals[i];
    }
    result.RmsKeV = std::sqrt(squareSum / static_cast<double>(used.size()));
    result.EnergyDegree = fit.Degree;

    // Widths as the evaluation measures them at the calibrated channels.
    auto spectrum = std::make_unique<TSpectrum>();
    spectrum->Size = static_cast<std::uint16_t>(n);
    spectrum->Offset = static_cast<std::uint16_t>(std::clamp(input.Offset, 0, 65535));
    for (int i = 0; i < n; ++i) {
        spectrum->Channel[i] = static_cast<float>(counts[i]);
    }
    std::vector<int> widthLines;
    std::vector<double> wc, ww;
    for (const int l : used) {
        TAutoLine& line = result.Lines[l];
        double channel = 0;
        EnergyToChannel(static_cast<int>(std::lround(line.Energy)), energy, static_cast<int>(end),
                        channel);
        QString reason;
        const double w = SettledWidth(*spectrum, channel, 1.2 * line.TrueWidth, sep, reason);
        if (!(w > 0)) {
            line.Note =
                QCoreApplication::translate("TAutoCalibrationForm", "width not measured: %1")
                    .arg(reason);
            continue;
        }
        line.Measured = w;
        widthLines.push_back(l);
        wc.push_back(channel);
        ww.push_back(w);
    }
    // The smooth trend: of the rising straight lines through two measured
    // widths, the one that most widths lie within 25 % of; the widths off it
    // (blends) are left out, and the rest fitted by least squares.
    std::vector<char> inTrend(wc.size(), 1);
    // Each line counts by how clearly its peak stands out (its width over
    // the uncertainty of its position, up to 10), in the trend and in the
    // fit: noise broadens or narrows the width a weak peak shows.
    std::vector<double> weight;
    for (const int l : widthLines) {
        const TAutoLine& line = result.Lines[l];
        weight.push_back(
            line.Uncertainty > 0 ? std::min(1.0, line.TrueWidth / line.Uncertainty / 10) : 1.0);
    }
    if (wc.size() >= 3) {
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
    std::optional<TPeakWidthCalibration> wcal;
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
            result.Lines[widthLines[k]].UsedForWidth = true;
            continue;
        }
        double fitted = 0;
        PeakWidthAtChannel(*wcal, static_cast<int>(end), fitted, wc[k]);
        result.Lines[widthLines[k]].Note =
            QCoreApplication::translate("TAutoCalibrationForm",
                                        "width left out: %1 % off the trend (a blend?)")
                .arg(Number(100 * (ww[k] / fitted - 1), 0, sep));
    }
    if (!wcal) {
        return refuse(
            QCoreApplication::translate("TAutoCalibrationForm", "the widths cannot be fitted"));
    }
    for (TAutoLine& line : result.Lines) {
        if (line.Found) {
            double channel = 0;
            EnergyToChannel(static_cast<int>(std::lround(line.Energy)), energy,
                            static_cast<int>(end), channel);
            double fitted = 0;
            if (!PeakWidthAtChannel(*wcal, static_cast<int>(end), fitted, channel)) {
                line.Fitted = fitted;
            }
        }
    }

    // Resolution at 661.7 keV from the true widths of the lines in the
    // width fit, each scaled as the square root of the energy.
    std::vector<double> fwhm;
    for (const int l : widthLines) {
        const TAutoLine& line = result.Lines[l];
        if (!line.UsedForWidth) {
            continue;
        }
        const double sigmaKeV = resolutionWidth[l] / Slope(stored, line.Energy);
        fwhm.push_back(FwhmPerSigma * sigmaKeV * std::sqrt(CsEnergy / line.Energy) / CsEnergy *
                       100);
    }
    std::sort(fwhm.begin(), fwhm.end());
    const std::size_t half = fwhm.size() / 2;
    result.Resolution = fwhm.size() % 2 == 1 ? fwhm[half] : (fwhm[half - 1] + fwhm[half]) / 2;

    result.ECal = energy;
    result.WCal = *wcal;
    result.Ok = true;
    return result;
}

// --- Texts -------------------------------------------------------------------

QStringList AutoCalibrationHeader() {
    return {QCoreApplication::translate("TAutoCalibrationForm", "Line"),
            QCoreApplication::translate("TAutoCalibrationForm", "Energy (keV)"),
            QCoreApplication::translate("TAutoCalibrationForm", "Channel"),
            QCoreApplication::translate("TAutoCalibrationForm", "Residual (keV)"),
            QCoreApplication::translate("TAutoCalibrationForm", "Width measured"),
            QCoreApplication::translate("TAutoCalibrationForm", "Width fitted"),
            QCoreApplication::translate("TAutoCalibrationForm", "Used")};
}

std::vector<QStringList> AutoCalibrationRows(const TAutoCalibrationResult& result, char separator) {
    std::vector<QStringList> rows;
    for (const TAutoLine& l : result.Lines) {
        QString used;
        if (l.UsedForEnergy && l.UsedForWidth) {
            used = QCoreApplication::translate("TAutoCalibrationForm", "energy and width");
        } else if (l.UsedForEnergy) {
            used = QCoreApplication::translate("TAutoCalibrationForm", "energy") +
                   QStringLiteral("; ") + l.Note;
        } else {
            used = l.Note.isEmpty()
                       ? QCoreApplication::translate("TAutoCalibrationForm", "not used")
                       : l.Note;
        }
        rows.push_back({l.Name, Number(l.Energy, 1, separator),
                        l.Found ? Number(l.Channel, 2, separator) + QString::fromUtf8(" ± ") +
                                      Number(l.Uncertainty, 2, separator)
                                : QString(),
                        l.UsedForEnergy ? Number(l.Residual, 2, separator) : QString(),
                        l.Measured > 0 ? Number(l.Measured, 2, separator) : QString(),
                        l.Fitted > 0 ? Number(l.Fitted, 2, separator) : QString(), used});
    }
    return rows;
}

QStringList AutoCalibrationSummary(const TAutoCalibrationResult& result, char separator) {
    if (!result.Ok) {
        return {result.Message};
    }
    const auto g = [separator](float v) {
        return QString::fromStdString(FormatGeneral(v, separator, 7));
    };
    const TEnergyCalibration e = result.ECal;
    const TPeakWidthCalibration w = result.WCal;
    return {QCoreApplication::translate(
                "TAutoCalibrationForm",
                "Channel = C0 + C1*E + C2*E^2 + C3*E^3: C0 = %1, C1 = %2, C2 = %3, C3 = %4")
                .arg(g(e.C0), g(e.C1), g(e.C2), g(e.C3)),
            QCoreApplication::translate("TAutoCalibrationForm",
                                        "Width = W0 + W1*ch + W2*ch^2: W0 = %1, W1 = %2, W2 = %3")
                .arg(g(w.W0), g(w.W1), g(w.W2)),
            QCoreApplication::translate("TAutoCalibrationForm",
                                        "RMS of the energy residuals: %1 keV (%2 lines, degree %3)")
                .arg(Number(result.RmsKeV, 2, separator))
                .arg(std::count_if(result.Lines.begin(), result.Lines.end(),
                                   [](const TAutoLine& l) { return l.UsedForEnergy; }))
                .arg(result.EnergyDegree),
            QCoreApplication::translate("TAutoCalibrationForm", "Resolution at 662 keV: %1 % FWHM")
                .arg(Number(result.Resolution, 1, separator))};
}

bool HasUsableEnergyCalibration(const TSampleFile& sample) {
    const std::array<double, 4> c = AsArray(sample.Calibration.ECal);
    if (!std::all_of(c.begin(), c.end(), [](double v) { return std::isfinite(v); })) {
        return false;
    }
    const int size = UsableChannels(sample.Sample.Spectrum);
    const double first = sample.Sample.Spectrum.Offset;
    double previous = -1e300;
    bool inside = false;
    for (double e = 50; e <= 3000; e += 50) {
        const double channel = Evaluate(c, e);
        if (!(channel > previous)) {
            return false;
        }
        previous = channel;
        inside = inside || (channel >= first && channel < first + size);
    }
    return inside;
}
