#include "calibration/AutoCalibrationWork.h"

#include "core/LevenbergMarquardt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace AutoCalibrationSteps {

namespace {

// The search filter shows a Gaussian most clearly when its centre box spans
// about 1.6 FWHM: the width of a found peak is the centre over this.
constexpr double CentrePerSigma = 1.6 * FwhmPerSigma;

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
    std::vector<double> p(6, 0.0);
    p[4] = (yr - yl) / (hi - lo) * s0;
    p[3] = yl + p[4] * (x0 - lo) / s0;
    p[5] = 0;
    const int c = std::clamp(static_cast<int>(std::lround(x0)), lo, hi);
    p[0] = std::max(1.0, y[c] - p[3]);
    p[1] = x0;
    p[2] = s0;
    TLeastSquaresProblem problem;
    problem.Free = {0, 1, 2, 3, 4, 5};
    problem.ChiSquare = [&](const std::vector<double>& q) {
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
    problem.NormalEquations = [&](const std::vector<double>& q, std::vector<double>& a,
                                  std::vector<double>& b) {
        a.assign(36, 0.0);
        b.assign(6, 0.0);
        for (int i = lo; i <= hi; ++i) {
            const double u = (i - x0) / s0;
            const double d = (i - q[1]) / q[2];
            const double g = std::exp(-0.5 * d * d);
            const double m = q[0] * g + q[3] + q[4] * u + q[5] * u * u;
            const double w = 1 / std::max(y[i], 1.0);
            const std::array<double, 6> j = {g, q[0] * g * d / q[2], q[0] * g * d * d / q[2], 1,
                                             u, curved ? u * u : 0.0};
            for (int r = 0; r < 6; ++r) {
                for (int k = 0; k < 6; ++k) {
                    a[r * 6 + k] += w * j[r] * j[k];
                }
                b[r] += w * j[r] * (y[i] - m);
            }
        }
        if (!curved) {
            a[5 * 6 + 5] = 1; // the background's curvature stays 0: its step solves 1 * s = 0
        }
    };
    problem.Admissible = [](const std::vector<double>& q) { return q[2] > 0.2; };
    const double chi2 = MinimiseLevenbergMarquardt(problem, p, {.MaxIterations = 40});
    if (p[0] > 0 && p[2] > 0.5 * s0 && p[2] < 1.6 * s0 && std::abs(p[1] - x0) < 1.0 * s0 &&
        p[1] >= lo && p[1] <= hi && std::isfinite(chi2)) {
        fit.Ok = true;
        fit.Position = p[1];
        fit.Width = p[2];
    }
    return fit;
}

} // namespace

TPeakFit FitPeak(const std::vector<double>& y, double x0, double s0, bool curved) {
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

} // namespace AutoCalibrationSteps

using namespace AutoCalibrationSteps;

namespace {

// Resolutions of the search: the filter's centre spans about one FWHM of
// K * sqrt(entry) channels (one standard deviation), K from narrow to wide.
constexpr std::array<double, 9> SearchScales = {0.18, 0.24, 0.31, 0.40, 0.52,
                                                0.68, 0.88, 1.14, 1.48};

} // namespace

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
