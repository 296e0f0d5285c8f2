/*
 * Checks the axis helpers: the step between ticks, the tick values on linear and logarithmic axes,
 * tick labels with a chosen decimal separator, and turning ticks into pixel marks. The step and
 * tick cases are tables run through gtest value-parameterized suites. Each case is named in the
 * test listing by its Name field, through PrintTo and the name lambda. Degenerate input is
 * expected to give a zero step or no ticks rather than an error: a zero, negative, NaN or infinite
 * span, no ticks allowed, a flat or upside-down range, or a log range from zero.
 */
#include "plots/PlotAxes.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// One case holds the span to cover, the largest tick count allowed and the expected step.
struct StepCase {
    std::string Name;
    double Span = 0;
    int MaxTicks = 0;
    double Step = 0;
};

// ctest lists the case by its name.
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.Name;
}

class NiceTickStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(NiceTickStepTest, OneTwoOrFiveTimesAPowerOfTen) {
    // The tables pick the smallest 1, 2 or 5 times a power of ten that keeps span / step within
    // MaxTicks. For example, 2614 / 10 = 261.4 gives 500, 1100 / 10 = 110 gives 200, 1000 / 5 =
    // 200 exactly gives 200, and 600 with one tick gives 1000.
    EXPECT_DOUBLE_EQ(NiceTickStep(GetParam().Span, GetParam().MaxTicks), GetParam().Step);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NiceTickStepTest,
    ::testing::Values(StepCase{.Name = "ExactFit", .Span = 1000, .MaxTicks = 5, .Step = 200},
                      StepCase{.Name = "RoundsUpToFive", .Span = 2614, .MaxTicks = 10, .Step = 500},
                      StepCase{.Name = "RoundsUpToTwo", .Span = 1100, .MaxTicks = 10, .Step = 200},
                      StepCase{.Name = "NextPower", .Span = 600, .MaxTicks = 1, .Step = 1000},
                      StepCase{.Name = "Fractions", .Span = 0.37, .MaxTicks = 4, .Step = 0.1},
                      StepCase{.Name = "ZeroSpan", .Span = 0, .MaxTicks = 5, .Step = 0},
                      StepCase{.Name = "NegativeSpan", .Span = -3, .MaxTicks = 5, .Step = 0},
                      StepCase{.Name = "NotANumber",
                               .Span = std::numeric_limits<double>::quiet_NaN(),
                               .MaxTicks = 5,
                               .Step = 0},
                      StepCase{.Name = "Infinite",
                               .Span = std::numeric_limits<double>::infinity(),
                               .MaxTicks = 5,
                               .Step = 0},
                      StepCase{.Name = "NoTicks", .Span = 100, .MaxTicks = 0, .Step = 0}),
    [](const auto& info) { return info.param.Name; });

// Log selects LogTicks instead of LinearTicks, and Ticks is the exact list expected in order.
struct TicksCase {
    std::string Name;
    bool Log = false;
    double Lo = 0, Hi = 0;
    int MaxTicks = 0;
    std::vector<double> Ticks;
};

// ctest lists the case by its name.
void PrintTo(const TicksCase& c, std::ostream* os) {
    *os << c.Name;
}

class AxisTicksTest : public ::testing::TestWithParam<TicksCase> {};

TEST_P(AxisTicksTest, ValuesWithinTheRange) {
    const TicksCase& c = GetParam();
    const std::vector<double> ticks =
        c.Log ? LogTicks(c.Lo, c.Hi, c.MaxTicks) : LinearTicks(c.Lo, c.Hi, c.MaxTicks);
    ASSERT_EQ(ticks.size(), c.Ticks.size());
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        // Ticks above 1 are compared with a relative tolerance of 1e-9, and smaller ticks, 0
        // included, with an absolute one.
        EXPECT_NEAR(ticks[i], c.Ticks[i], 1e-9 * std::max(1.0, c.Ticks[i])) << i;
    }
}

// Linear ticks are the multiples of the step inside Lo..Hi, ends included: -3..3 with 3 ticks
// gives step 2 and ticks -2, 0, 2. Log ticks are decades when they fit. 1..1e9 spans ten decades,
// too many for 4 ticks, so every third decade is used. Within one decade 1-2-5 values are used, so
// 15..300 gives 20, 50, 100, 200. A log range starting at 0 or running backwards gives no ticks.
INSTANTIATE_TEST_SUITE_P(
    Cases, AxisTicksTest,
    ::testing::Values(
        TicksCase{.Name = "EnergiesFromZero",
                  .Lo = 0,
                  .Hi = 2614,
                  .MaxTicks = 10,
                  .Ticks = {0, 500, 1000, 1500, 2000, 2500}},
        TicksCase{.Name = "CountsAboveAContinuum",
                  .Lo = 40,
                  .Hi = 4040,
                  .MaxTicks = 4,
                  .Ticks = {1000, 2000, 3000, 4000}},
        TicksCase{.Name = "BothEndsOnTicks",
                  .Lo = 100,
                  .Hi = 300,
                  .MaxTicks = 2,
                  .Ticks = {100, 200, 300}},
        TicksCase{.Name = "AcrossZero", .Lo = -3, .Hi = 3, .MaxTicks = 3, .Ticks = {-2, 0, 2}},
        TicksCase{
            .Name = "Fractions", .Lo = 0.01, .Hi = 0.37, .MaxTicks = 4, .Ticks = {0.1, 0.2, 0.3}},
        TicksCase{.Name = "FlatRange", .Lo = 5, .Hi = 5, .MaxTicks = 4, .Ticks = {}},
        TicksCase{.Name = "LogDecades",
                  .Log = true,
                  .Lo = 1,
                  .Hi = 40000,
                  .MaxTicks = 10,
                  .Ticks = {1, 10, 100, 1000, 10000}},
        TicksCase{.Name = "LogEveryThirdDecade",
                  .Log = true,
                  .Lo = 1,
                  .Hi = 1e9,
                  .MaxTicks = 4,
                  .Ticks = {1, 1e3, 1e6, 1e9}},
        TicksCase{.Name = "LogWithinOneDecade",
                  .Log = true,
                  .Lo = 15,
                  .Hi = 300,
                  .MaxTicks = 5,
                  .Ticks = {20, 50, 100, 200}},
        TicksCase{
            .Name = "LogFromZero", .Log = true, .Lo = 0, .Hi = 10, .MaxTicks = 5, .Ticks = {}},
        TicksCase{
            .Name = "LogUpsideDown", .Log = true, .Lo = 10, .Hi = 1, .MaxTicks = 5, .Ticks = {}}),
    [](const auto& info) { return info.param.Name; });

// The decimals follow the step: a step of 500 or 1e6 gives none, 0.1 gives one and 0.05 gives two.
// The third argument is used as the separator, even an odd one like '?'.
TEST(TickLabel, DecimalsFollowTheStepWithTheGivenSeparator) {
    EXPECT_EQ(TickLabel(2500, 500, '.'), QString("2500"));
    EXPECT_EQ(TickLabel(1e6, 1e6, '.'), QString("1000000"));
    EXPECT_EQ(TickLabel(0.25, 0.05, '?'), QString("0?25"));
    EXPECT_EQ(TickLabel(0.3, 0.1, ','), QString("0,3"));
    // A sum of steps that misses zero by a rounding error is written as 0.
    EXPECT_EQ(TickLabel(-1e-17, 0.1, '.'), QString("0.0"));
}

TEST(AxisOfTicks, PixelsFromTheOriginAndLabels) {
    // The marks land at 240 + value × (-0.2), so 0, 500 and 1000 sit at 240, 140 and 40. The
    // negative factor puts larger values higher up the screen.
    const TAxis axis = AxisOfTicks({0, 500, 1000}, 500, 0, 240, -0.2, '.', "counts");
    ASSERT_EQ(axis.Marks.size(), 3u);
    EXPECT_EQ(axis.Marks[0].Pixel, 240);
    EXPECT_EQ(axis.Marks[1].Pixel, 140);
    EXPECT_EQ(axis.Marks[2].Pixel, 40);
    EXPECT_EQ(axis.Marks[2].Label, QString("1000"));
    EXPECT_EQ(axis.Unit, QString("counts"));
}

} // namespace
