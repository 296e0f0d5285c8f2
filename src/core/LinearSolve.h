// The program's dense linear solver: a x = b by elimination with partial
// pivoting, for the normal equations of the least-squares fits and the
// steps of the Levenberg-Marquardt fits. (The calibration tool's PolyFit
// keeps its own GaussJordan, whose messages and rounding it specifies.)
#pragma once

#include <optional>
#include <vector>

// How the elimination reaches x. Both choose the same pivots (in each
// column the row of the largest magnitude, the first of equal ones); they
// round differently, and each caller keeps the order its results were
// first computed in.
enum class TElimination {
    // The rows below each pivot eliminated, then back substitution: the
    // fewest operations. The fit steps and the covariances.
    BackSubstitution,
    // At each pivot every other row eliminated, then each unknown its row's
    // right-hand side over the pivot (Gauss-Jordan). The polynomial fits.
    Jordan,
};

// Solves a x = b for x. `a` holds m x m entries row-major and `b` m entries
// (m is b's size). A pivot whose magnitude is not above `smallestPivot`
// makes the system singular. std::nullopt when `a` is not m x m, when the
// system is singular or when an entry of x is not finite.
std::optional<std::vector<double>>
SolveLinearSystem(std::vector<double> a, std::vector<double> b,
                  TElimination elimination = TElimination::BackSubstitution,
                  double smallestPivot = 1e-300);
