/*
 * Checks the number formatting and parsing helpers against fixed tables of inputs and expected
 * strings. FormatFixed keeps a given number of significant digits, pads to a given number of
 * decimals and switches to an exponent when the integer part is too long. FormatGeneral writes up
 * to a given number of significant digits and switches to exponent form outside a fixed range.
 * FormatScientific always writes four mantissa decimals, and Round breaks ties to even and
 * saturates. TryParseNumber and TryParseInteger leave their output untouched on failure, and
 * TryParseNumber must give the same bits as std::from_chars.
 */
#include "core/NumberFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>

namespace {

// precision is the number of significant digits kept; decimals is the number of digits written
// after the separator.
struct FixedCase {
    const char* name;
    double value;
    int precision;
    int decimals;
    const char* expected;
};

void PrintTo(const FixedCase& c, std::ostream* os) {
    *os << c.name;
}

class FixedTest : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FixedTest, Formats) {
    const FixedCase& c = GetParam();
    // With '?' as separator, any '.' or ',' in the output fails the comparison.
    EXPECT_EQ(FormatFixed(c.value, c.precision, c.decimals, '?'), c.expected);
}

// 12.345 at precision 3 keeps 12.3 and pads it to 12?300. 12345 needs five integer digits against
// precision 3, so it is written 1?23E4. 999.7 rounds to 1000, which again exceeds precision 3 and
// gives 1E3. -0.04 at one decimal comes out as 0?0 with no sign. Ties go to even, also for the
// exactly representable 0.125.
INSTANTIATE_TEST_SUITE_P(
    Table, FixedTest,
    ::testing::Values(
        FixedCase{
            .name = "PadsDecimals", .value = 5, .precision = 3, .decimals = 3, .expected = "5?000"},
        FixedCase{.name = "ZerosBeyondPrecision",
                  .value = 12.345,
                  .precision = 3,
                  .decimals = 3,
                  .expected = "12?300"},
        FixedCase{.name = "OneDecimal",
                  .value = 1234.56,
                  .precision = 18,
                  .decimals = 1,
                  .expected = "1234?6"},
        FixedCase{.name = "SingleWidened",
                  .value = double(1234.56f),
                  .precision = 18,
                  .decimals = 1,
                  .expected = "1234?6"},
        FixedCase{
            .name = "NoDecimals", .value = 0.4, .precision = 3, .decimals = 0, .expected = "0"},
        FixedCase{.name = "RoundsToInteger",
                  .value = 14.832,
                  .precision = 3,
                  .decimals = 0,
                  .expected = "15"},
        FixedCase{.name = "WeightTwoDecimals",
                  .value = 1.5,
                  .precision = 3,
                  .decimals = 2,
                  .expected = "1?50"},
        FixedCase{
            .name = "TieToEvenDown", .value = 2.5, .precision = 3, .decimals = 0, .expected = "2"},
        FixedCase{
            .name = "TieToEvenUp", .value = 3.5, .precision = 3, .decimals = 0, .expected = "4"},
        FixedCase{.name = "ExactBinaryTie",
                  .value = 0.125,
                  .precision = 18,
                  .decimals = 2,
                  .expected = "0?12"},
        FixedCase{.name = "Negative",
                  .value = -2.345678,
                  .precision = 4,
                  .decimals = 2,
                  .expected = "-2?35"},
        FixedCase{.name = "NegativeRoundsToZero",
                  .value = -0.04,
                  .precision = 18,
                  .decimals = 1,
                  .expected = "0?0"},
        FixedCase{.name = "Zero", .value = 0, .precision = 3, .decimals = 3, .expected = "0?000"},
        FixedCase{.name = "SmallFraction",
                  .value = 0.001234,
                  .precision = 3,
                  .decimals = 5,
                  .expected = "0?00123"},
        FixedCase{.name = "CarryAddsDigit",
                  .value = 9.996,
                  .precision = 3,
                  .decimals = 2,
                  .expected = "10?00"},
        FixedCase{.name = "IntegerPartTooLong",
                  .value = 12345,
                  .precision = 3,
                  .decimals = 0,
                  .expected = "1?23E4"},
        FixedCase{.name = "CarryMakesTooLong",
                  .value = 999.7,
                  .precision = 3,
                  .decimals = 1,
                  .expected = "1E3"},
        FixedCase{.name = "RatioFourTwo",
                  .value = 1.0 / 3.0,
                  .precision = 4,
                  .decimals = 2,
                  .expected = "0?33"},
        FixedCase{
            .name = "Huge", .value = 1e300, .precision = 15, .decimals = 1, .expected = "1E300"},
        FixedCase{
            .name = "NaN", .value = std::nan(""), .precision = 3, .decimals = 1, .expected = "NAN"},
        FixedCase{.name = "Infinity",
                  .value = -std::numeric_limits<double>::infinity(),
                  .precision = 3,
                  .decimals = 1,
                  .expected = "-INF"}),
    [](const auto& info) { return std::string(info.param.name); });

// digits is the most significant digits FormatGeneral writes.
struct GeneralCase {
    const char* name;
    double value;
    int digits;
    const char* expected;
};

void PrintTo(const GeneralCase& c, std::ostream* os) {
    *os << c.name;
}

class GeneralTest : public ::testing::TestWithParam<GeneralCase> {};

TEST_P(GeneralTest, Formats) {
    const GeneralCase& c = GetParam();
    EXPECT_EQ(FormatGeneral(c.value, ',', c.digits), c.expected);
}

// 1.1f widened to double shows its float error at 15 digits, while 0.1 rounds back to 0,1. Fixed
// form reaches down to 0,00001 and below that uses E notation. Sixteen integer digits exceed 15
// and switch to E15.
INSTANTIATE_TEST_SUITE_P(
    Table, GeneralTest,
    ::testing::Values(
        GeneralCase{.name = "Integer", .value = 100, .digits = 15, .expected = "100"},
        GeneralCase{.name = "Fraction", .value = 12.5, .digits = 15, .expected = "12,5"},
        GeneralCase{.name = "SingleWidened",
                    .value = double(1.1f),
                    .digits = 15,
                    .expected = "1,10000002384186"},
        GeneralCase{.name = "DoubleShortest", .value = 0.1, .digits = 15, .expected = "0,1"},
        GeneralCase{.name = "Zero", .value = 0, .digits = 15, .expected = "0"},
        GeneralCase{
            .name = "Negative", .value = -0.0000096308, .digits = 15, .expected = "-9,6308E-6"},
        GeneralCase{.name = "SmallestFixed", .value = 0.00001, .digits = 15, .expected = "0,00001"},
        GeneralCase{.name = "BelowFixed", .value = 0.0000099, .digits = 15, .expected = "9,9E-6"},
        GeneralCase{.name = "FifteenIntegerDigits",
                    .value = 123456789012345.0,
                    .digits = 15,
                    .expected = "123456789012345"},
        GeneralCase{.name = "SixteenIntegerDigits",
                    .value = 1234567890123456.0,
                    .digits = 15,
                    .expected = "1,23456789012346E15"},
        GeneralCase{.name = "StatedDigits", .value = 3.14159, .digits = 3, .expected = "3,14"}),
    [](const auto& info) { return std::string(info.param.name); });

// Four mantissa decimals, always; the exponent carries '+' when not negative, and zero is
// 0.0000E+0.
TEST(ScientificTest, MemoForm) {
    EXPECT_EQ(FormatScientific(0.26128, '.'), "2.6128E-1");
    EXPECT_EQ(FormatScientific(0.039008, ','), "3,9008E-2");
    EXPECT_EQ(FormatScientific(1, '.'), "1.0000E+0");
    EXPECT_EQ(FormatScientific(-1234.5678, '.'), "-1.2346E+3");
    EXPECT_EQ(FormatScientific(0, '.'), "0.0000E+0");
}

// Exact halves go to the even neighbour in both signs; NaN gives 0, and values beyond the int64
// range saturate at its limits.
TEST(RoundTest, HalvesToEven) {
    EXPECT_EQ(Round(0.5), 0);
    EXPECT_EQ(Round(1.5), 2);
    EXPECT_EQ(Round(2.5), 2);
    EXPECT_EQ(Round(-2.5), -2);
    EXPECT_EQ(Round(-3.5), -4);
    EXPECT_EQ(Round(165.5), 166);
    EXPECT_EQ(Round(2.4999), 2);
    EXPECT_EQ(Round(std::nan("")), 0);
    EXPECT_EQ(Round(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Round(-std::numeric_limits<double>::infinity()),
              std::numeric_limits<std::int64_t>::min());
}

TEST(ParseTest, NumbersWithSeparator) {
    // -7 marks the output, so a failed parse can be seen to leave it untouched.
    double v = -7;
    EXPECT_TRUE(TryParseNumber("12,5", ',', v));
    EXPECT_EQ(v, 12.5);
    // Blanks around the number, an exponent and any separator character passed in are accepted.
    EXPECT_TRUE(TryParseNumber("  -3?25e2 ", '?', v));
    EXPECT_EQ(v, -325);
    EXPECT_TRUE(TryParseNumber(",5", ',', v));
    EXPECT_EQ(v, 0.5);
    EXPECT_TRUE(TryParseNumber("+7", '.', v));
    EXPECT_EQ(v, 7);
    v = -7;
    // With ',' as separator a '.' is refused, as are a second separator, an empty mantissa or
    // exponent, and inner blanks.
    for (const char* bad : {"", " ", "12.5", "abc", "1,2,3", "1e", "--1", "1 2", ",", "e5"}) {
        EXPECT_FALSE(TryParseNumber(bad, ',', v)) << bad;
        EXPECT_EQ(v, -7) << bad;
    }
    // ParseNumberOr gives the fallback when parsing fails.
    EXPECT_EQ(ParseNumberOr("x", '.', -1), -1);
}

// Short numbers are converted without from_chars; the result must be the
// same double to the last bit, at the limits of that shortcut too (15 and 16
// significant digits, powers of ten up to 22 and beyond, signed zero).
TEST(ParseTest, NumbersMatchFromCharsBitForBit) {
    for (const char* text : {"0.1",
                             "0.3",
                             "-0",
                             "-0.0",
                             "123456789012345",
                             "1234567890123456",
                             "9007199254740993",
                             "0.000123456789012345",
                             "1e22",
                             "1e23",
                             "1.5e-22",
                             "4.35e-23",
                             "123456789012345e7",
                             "12345678901234.5e-8",
                             "0.30000000000000004",
                             "2.2250738585072014e-308",
                             "1e-400",
                             "0000000000000000000001.25",
                             "1.7976931348623157e308",
                             "-11.4",
                             "1.9999999999999999E-6",
                             "620.0000",
                             "3e0000000000000000000000000"}) {
        double expected = 0;
        const std::string_view t(text);
        // std::from_chars with '.' is the reference for acceptance and for the exact bits.
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), expected);
        double v = -7;
        const bool read = TryParseNumber(text, '.', v);
        // TryParseNumber must accept exactly the texts that from_chars converts in full without an
        // error.
        EXPECT_EQ(read, ec == std::errc() && end == t.data() + t.size()) << text;
        if (read) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(v), std::bit_cast<std::uint64_t>(expected))
                << text;
        }
        // The same text with ',' as separator must parse to the same bits, or be refused the same
        // way.
        std::string comma(text);
        std::replace(comma.begin(), comma.end(), '.', ',');
        double w = -7;
        EXPECT_EQ(TryParseNumber(comma, ',', w), read) << comma;
        // When neither call reads, both values stay -7, so the bit comparison still holds.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(w), std::bit_cast<std::uint64_t>(v)) << comma;
    }
}

TEST(ParseTest, Integers) {
    std::int64_t v = 99;
    // Leading blanks and a '+' sign are accepted; the trailing blank in "12 " below is not.
    EXPECT_TRUE(TryParseInteger("  42", v));
    EXPECT_EQ(v, 42);
    EXPECT_TRUE(TryParseInteger("-17", v));
    EXPECT_EQ(v, -17);
    EXPECT_TRUE(TryParseInteger("+007", v));
    EXPECT_EQ(v, 7);
    EXPECT_TRUE(TryParseInteger("999999999999999999", v));
    EXPECT_EQ(v, 999999999999999999);
    // The int64 maximum is accepted; one more, in "9223372036854775808", is refused.
    EXPECT_TRUE(TryParseInteger("9223372036854775807", v));
    EXPECT_EQ(v, std::numeric_limits<std::int64_t>::max());
    v = 99;
    // Every refused text leaves v at 99.
    for (const char* bad : {"", "12.5", "12 ", "1e3", "x", "+-1", "99999999999999999999",
                            "9223372036854775808", "+"}) {
        EXPECT_FALSE(TryParseInteger(bad, v)) << bad;
        EXPECT_EQ(v, 99) << bad;
    }
}

} // namespace
