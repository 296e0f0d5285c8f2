/*
 * Solves the system on its own copies of a and b, column by column, with partial pivoting. In the
 * Jordan mode each pivot clears its column in every other row, so the matrix ends diagonal and the
 * unknowns need no back substitution.
 */
#include "core/LinearSolve.h"

#include <cmath>
#include <cstddef>
#include <utility>

std::optional<std::vector<double>> SolveLinearSystem(std::vector<double> a, std::vector<double> b,
                                                     TElimination elimination,
                                                     double smallestPivot) {
    const int m = static_cast<int>(b.size());
    if (a.size() != static_cast<std::size_t>(m) * static_cast<std::size_t>(m)) {
        return std::nullopt;
    }
    const bool jordan = elimination == TElimination::Jordan;
    for (int col = 0; col < m; ++col) {
        int pivot = col;
        for (int r = col + 1; r < m; ++r) {
            // The strict comparison keeps the first of equal magnitudes: in a column 1, -3, 3 the
            // second row becomes the pivot.
            if (std::abs(a[r * m + col]) > std::abs(a[pivot * m + col])) {
                pivot = r;
            }
        }
        // Written as a negation so that a NaN pivot also counts as singular.
        if (!(std::abs(a[pivot * m + col]) > smallestPivot)) {
            return std::nullopt;
        }
        if (pivot != col) {
            for (int c = 0; c < m; ++c) {
                std::swap(a[col * m + c], a[pivot * m + c]);
            }
            std::swap(b[col], b[pivot]);
        }
        for (int r = jordan ? 0 : col + 1; r < m; ++r) {
            if (r == col) {
                continue;
            }
            const double f = a[r * m + col] / a[col * m + col];
            // The columns left of col are already zero in every row still being reduced, so the
            // update starts at col.
            for (int c = col; c < m; ++c) {
                a[r * m + c] -= f * a[col * m + c];
            }
            b[r] -= f * b[col];
        }
    }
    std::vector<double> x(m, 0.0);
    for (int i = m; i-- > 0;) {
        double s = b[i];
        if (!jordan) {
            for (int c = i + 1; c < m; ++c) {
                s -= a[i * m + c] * x[c];
            }
        }
        x[i] = s / a[i * m + i];
        // Catches a quotient that overflowed or became NaN.
        if (!std::isfinite(x[i])) {
            return std::nullopt;
        }
    }
    return x;
}
