// The program's Levenberg-Marquardt minimisation of a weighted sum of
// squared residuals, for the fits of peaks and of regions of peaks.
#pragma once

#include <functional>
#include <vector>

// What the minimisation asks of a fit.
struct TLeastSquaresProblem {
    // The parameters the fit moves (indices into the parameter vector), in
    // the order of the normal equations; the others stay as they are.
    std::vector<int> Free;
    // The normal equations at `p` over the free parameters: J^T W J into
    // `a` (m x m, row-major) and J^T W r into `b` (m entries), r the
    // residuals (data minus model). Both are to be assigned in full.
    std::function<void(const std::vector<double>& p, std::vector<double>& a,
                       std::vector<double>& b)>
        NormalEquations;
    // The weighted sum of squared residuals at `p`.
    std::function<double(const std::vector<double>& p)> ChiSquare;
    // False for parameters the model cannot take (a width too small): the
    // step is then damped further. Empty: every step is admissible.
    std::function<bool(const std::vector<double>& p)> Admissible;
};

struct TLevenbergMarquardtLimits {
    int MaxIterations = 40;
    // Done after an accepted step that lowers the chi-square by less than
    // RelativeDecrease * chi-square + AbsoluteDecrease.
    double RelativeDecrease = 1e-6;
    double AbsoluteDecrease = 0;
};

// Minimises the chi-square from `p`, which it leaves at the best
// parameters found. The damping starts at 1e-3 and multiplies the
// diagonal of the normal equations by 1 + damping; a step that cannot be
// solved, is not admissible or does not lower the chi-square multiplies the
// damping by 10 (the fit ends above 1e8), an accepted one divides it by 10
// (down to 1e-9). Returns the chi-square at `p` (not finite when the model
// is not at the start).
double MinimiseLevenbergMarquardt(const TLeastSquaresProblem& problem, std::vector<double>& p,
                                  const TLevenbergMarquardtLimits& limits = {});
