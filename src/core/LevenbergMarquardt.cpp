/*
 * Runs a damped Gauss-Newton search over the problem's free parameters. Each iteration asks the
 * problem for its normal equations at p, solves them with the diagonal inflated by 1 + lambda, and
 * keeps the step only when it is admissible and lowers the chi-square. Besides p, only lambda and
 * the current chi-square carry from one iteration to the next.
 */
#include "core/LevenbergMarquardt.h"

#include "core/LinearSolve.h"

#include <algorithm>
#include <optional>

double MinimiseLevenbergMarquardt(const TLeastSquaresProblem& problem, std::vector<double>& p,
                                  const TLevenbergMarquardtLimits& limits) {
    const std::vector<int>& free = problem.Free;
    const int m = static_cast<int>(free.size());
    double current = problem.ChiSquare(p);
    double lambda = 1e-3;
    std::vector<double> a, b;
    for (int iteration = 0; iteration < limits.MaxIterations; ++iteration) {
        problem.NormalEquations(p, a, b);
        for (int r = 0; r < m; ++r) {
            a[r * m + r] *= 1 + lambda;
        }
        const std::optional<std::vector<double>> step = SolveLinearSystem(a, b);
        if (!step) {
            lambda *= 10;
            if (lambda > 1e8) {
                break;
            }
            continue;
        }
        std::vector<double> next = p;
        for (int r = 0; r < m; ++r) {
            next[free[r]] += (*step)[r];
        }
        if (problem.Admissible && !problem.Admissible(next)) {
            lambda *= 10;
            continue;
        }
        const double trial = problem.ChiSquare(next);
        if (trial < current) {
            // With RelativeDecrease 1e-6 and AbsoluteDecrease 0, a drop from 100 to 99.99995
            // (5e-5, under 1e-4) is still accepted, and then it ends the fit.
            const bool small =
                current - trial < limits.RelativeDecrease * current + limits.AbsoluteDecrease;
            p = std::move(next);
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
    return current;
}
