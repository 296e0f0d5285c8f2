// The program's linear solver and its Levenberg-Marquardt minimisation.
#include "core/LinearSolve.h"
#include "core/LevenbergMarquardt.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Names one elimination variant, so each run of the parameterised test shows which one failed.
struct TSolveCase {
    std::string Name;
    TElimination Elimination;
};

void PrintTo(const TSolveCase& c, std::ostream* os) {
    *os << c.Name;
}

// Every check in the test runs once for each TElimination value listed below.
class LinearSolve : public ::testing::TestWithParam<TSolveCase> {};

TEST_P(LinearSolve, PivotsPastAZeroDiagonalAndRefusesSingularSystems) {
    const TElimination how = GetParam().Elimination;
    // A zero first pivot: only row exchanges reach the solution (1, -2, 3).
    const std::vector<double> a = {0, 2, 1, 1, 1, 1, 2, -1, 4};
    const std::vector<double> b = {-1, 2, 16};
    // The result is an optional vector: empty when the system is refused.
    const auto x = SolveLinearSystem(a, b, how);
    ASSERT_TRUE(x.has_value());
    ASSERT_EQ(x->size(), 3u);
    EXPECT_NEAR_REL((*x)[0], 1, 1e-14);
    EXPECT_NEAR_REL((*x)[1], -2, 1e-14);
    EXPECT_NEAR_REL((*x)[2], 3, 1e-14);

    // The second row twice the first; a matrix of the wrong size; a pivot
    // below the smallest one allowed.
    EXPECT_FALSE(SolveLinearSystem({1, 2, 2, 4}, {1, 2}, how));
    // Three entries cannot form the 2×2 matrix that a right-hand side of two calls for.
    EXPECT_FALSE(SolveLinearSystem({1, 2, 3}, {1, 2}, how));
    // The fourth argument is the smallest pivot allowed: 1e-6 fails against 1e-3 and passes
    // against 1e-9.
    EXPECT_FALSE(SolveLinearSystem({1e-6, 0, 0, 1e-6}, {1, 1}, how, 1e-3));
    EXPECT_TRUE(SolveLinearSystem({1e-6, 0, 0, 1e-6}, {1, 1}, how, 1e-9));
}

INSTANTIATE_TEST_SUITE_P(Eliminations, LinearSolve,
                         ::testing::Values(TSolveCase{"BackSubstitution",
                                                      TElimination::BackSubstitution},
                                           TSolveCase{"Jordan", TElimination::Jordan}),
                         [](const auto& info) { return info.param.Name; });

// y = A exp(-k x) + c without noise, from a start well off.
TEST(LevenbergMarquardt, FindsAnExponentialAndLeavesFixedParameters) {
    // Thirty noise-free points at x = 0, 0.2, … 5.8.
    std::vector<double> xs, ys;
    for (int i = 0; i < 30; ++i) {
        xs.push_back(0.2 * i);
        ys.push_back(50 * std::exp(-0.7 * xs.back()) + 3);
    }
    // Returns the model value at point i and writes its partial derivatives with respect to A, k
    // and c into d.
    const auto model = [&](const std::vector<double>& p, std::size_t i, double d[3]) {
        const double e = std::exp(-p[1] * xs[i]);
        d[0] = e;
        d[1] = -p[0] * xs[i] * e;
        d[2] = 1;
        return p[0] * e + p[2];
    };
    // Builds the problem for the parameter indices in free; the others stay as passed in.
    const auto problemOver = [&](std::vector<int> free) {
        TLeastSquaresProblem problem;
        problem.Free = free;
        problem.ChiSquare = [&](const std::vector<double>& p) {
            double sum = 0;
            double d[3];
            for (std::size_t i = 0; i < xs.size(); ++i) {
                const double r = ys[i] - model(p, i, d);
                sum += r * r;
            }
            return sum;
        };
        // Sums JᵀJ and Jᵀr over the free parameters only; free is captured by value because it is
        // problemOver's parameter and would be gone when the lambda runs.
        problem.NormalEquations = [&, free](const std::vector<double>& p, std::vector<double>& a,
                                            std::vector<double>& b) {
            const std::size_t m = free.size();
            a.assign(m * m, 0.0);
            b.assign(m, 0.0);
            double d[3];
            for (std::size_t i = 0; i < xs.size(); ++i) {
                const double r = ys[i] - model(p, i, d);
                for (std::size_t j = 0; j < m; ++j) {
                    for (std::size_t k = 0; k < m; ++k) {
                        a[j * m + k] += d[free[j]] * d[free[k]];
                    }
                    b[j] += d[free[j]] * r;
                }
            }
        };
        // Only parameter vectors with a positive decay rate k count as admissible.
        problem.Admissible = [](const std::vector<double>& p) { return p[1] > 0; };
        return problem;
    };

    // A start of A 10, k 2, c 0, against the true 50, 0.7, 3.
    std::vector<double> p = {10, 2, 0};
    const double chi2 = MinimiseLevenbergMarquardt(
        problemOver({0, 1, 2}), p, {.MaxIterations = 200, .RelativeDecrease = 1e-15});
    EXPECT_LT(chi2, 1e-12);
    EXPECT_NEAR_REL(p[0], 50, 1e-6);
    EXPECT_NEAR_REL(p[1], 0.7, 1e-6);
    EXPECT_NEAR_REL(p[2], 3, 1e-6);

    // The constant held at 3: the other two still reach the truth.
    std::vector<double> held = {10, 2, 3};
    MinimiseLevenbergMarquardt(problemOver({0, 1}), held,
                               {.MaxIterations = 200, .RelativeDecrease = 1e-15});
    // A parameter left out of Free keeps its exact value, so EXPECT_EQ holds.
    EXPECT_EQ(held[2], 3);
    EXPECT_NEAR_REL(held[0], 50, 1e-6);
    EXPECT_NEAR_REL(held[1], 0.7, 1e-6);
}

} // namespace
