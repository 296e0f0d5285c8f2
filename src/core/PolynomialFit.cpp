/*
 * Fits a polynomial of degree 1 to 3 by weighted least squares, and checks how closely a
 * channel-of-energy calibration inverts an energy-of-channel polynomial. The fit maps x onto -1 to
 * 1 and accumulates the normal equations. It solves them with SolveLinearSystem in its Jordan
 * mode, then expands the solution back into powers of x.
 */
#include "core/PolynomialFit.h"

#include "core/LinearSolve.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

std::optional<std::array<double, 4>> FitLeastSquaresPolynomial(const std::vector<double>& x,
                                                               const std::vector<double>& y,
                                                               int degree,
                                                               const std::vector<double>& weights) {
    // Entries of the longer vector beyond the shorter one's size are ignored, including in the
    // weights check.
    const std::size_t n = std::min(x.size(), y.size());
    const bool weighted = !weights.empty();
    if (weighted &&
        (weights.size() < n || !std::all_of(weights.begin(), weights.begin() + static_cast<long>(n),
                                            [](double w) { return std::isfinite(w) && w > 0; }))) {
        return std::nullopt;
    }
    // The weights scaled to a mean of 1, so that the test for a singular
    // system means the same with and without them.
    double mean = 1;
    if (weighted && n > 0) {
        mean = 0;
        for (std::size_t i = 0; i < n; ++i) {
            mean += weights[i];
        }
        mean /= static_cast<double>(n);
    }
    const int m = degree + 1;
    if (degree < 1 || degree > 3 || n < static_cast<std::size_t>(m)) {
        return std::nullopt;
    }
    const auto [lo, hi] = std::minmax_element(x.begin(), x.begin() + static_cast<long>(n));
    const double mid = (*lo + *hi) / 2;
    const double half = (*hi - *lo) / 2;
    // If every x is equal, half is 0; a NaN x makes the comparison false. Either case ends the
    // fit.
    if (!(half > 0) || !std::isfinite(mid) || !std::isfinite(half)) {
        return std::nullopt;
    }
    // Normal equations in u = (x - mid) / half.
    std::vector<double> a(static_cast<std::size_t>(m * m), 0.0);
    std::vector<double> rhs(m, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        const double u = (x[i] - mid) / half;
        const std::array<double, 4> p{1, u, u * u, u * u * u};
        // Dividing by the mean scales the weights to average 1, so that, for example, weights 2,
        // 2, 2 give the same equations as no weights at all.
        const double w = weighted ? weights[i] / mean : 1.0;
        for (int r = 0; r < m; ++r) {
            for (int c = 0; c < m; ++c) {
                a[r * m + c] += w * p[r] * p[c];
            }
            rhs[r] += w * p[r] * y[i];
        }
    }
    const std::optional<std::vector<double>> solution = SolveLinearSystem(
        std::move(a), std::move(rhs), TElimination::Jordan, 1e-12 * static_cast<double>(n));
    if (!solution) {
        return std::nullopt;
    }
    // y = sum b_k u^k with u = (x - mid) / half, expanded by the binomial
    // theorem into powers of x.
    std::array<double, 4> result{};
    for (int k = 0; k < m; ++k) {
        // Take mid 5, half 5 and the solution 2, 3, so y = 2 + 3u. For k 0, 2 goes to the
        // constant. For k 1, b is 0.6; it adds 0.6 to the x coefficient and 0.6 * -5 = -3 to the
        // constant, so y = -1 + 0.6x.
        const double b = (*solution)[k] / std::pow(half, k);
        double binomial = 1; // k over j
        for (int j = k; j >= 0; --j) {
            result[static_cast<std::size_t>(j)] += b * binomial * std::pow(-mid, k - j);
            // Steps the binomial coefficient from k over j to k over j - 1 as j falls.
            binomial = binomial * j / (k - j + 1);
        }
    }
    if (!std::all_of(result.begin(), result.end(), [](double v) { return std::isfinite(v); })) {
        return std::nullopt;
    }
    return result;
}

double LargestChannelError(const std::array<double, 4>& energyOfChannel,
                           const TEnergyCalibration& ecal, int channels) {
    const std::array<double, 4>& c = energyOfChannel;
    double worst = 0;
    for (int ch = 0; ch < channels; ++ch) {
        // The energy of channel ch, evaluated by Horner's scheme.
        const double e = c[0] + ch * (c[1] + ch * (c[2] + ch * c[3]));
        const double back =
            ecal.C0 +
            e * (ecal.C1 + e * (static_cast<double>(ecal.C2) + e * static_cast<double>(ecal.C3)));
        const double off = std::abs(back - ch);
        // Once a distance is NaN the result stays infinite, since max never lowers infinity; with
        // channels 0 or less the result is 0.
        worst = std::isnan(off) ? std::numeric_limits<double>::infinity() : std::max(worst, off);
    }
    return worst;
}
