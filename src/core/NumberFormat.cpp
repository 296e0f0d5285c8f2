/*
 * Converts between doubles and decimal text with an explicit separator. Each format first rounds
 * the value exactly with std::to_chars into a Decimal, a digit string plus the place of its point.
 * It then chooses fixed or exponent notation and writes the digits itself. Parsing uses one exact
 * multiplication or division for short mantissas and falls back to std::from_chars otherwise.
 */
#include "core/NumberFormat.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// A rounded decimal: value = 0.digits * 10^pointPos, digits without leading zeros.
struct Decimal {
    bool negative = false;
    std::string digits; // empty for zero
    int pointPos = 0;   // number of digits before the decimal point
};

// Reads the text to_chars writes: "-ddd.ddde+nn" or "-ddd.ddd".
Decimal ParseDecimalText(const char* text) {
    Decimal d;
    const char* p = text;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    int intDigits = 0;
    bool seenPoint = false;
    int exponent = 0;
    for (; *p; ++p) {
        if (*p >= '0' && *p <= '9') {
            d.digits.push_back(*p);
            if (!seenPoint) {
                ++intDigits;
            }
        } else if (*p == '.') {
            seenPoint = true;
        } else if (*p == 'e' || *p == 'E') {
            const char* from = p + 1;
            if (*from == '+') {
                ++from;
            }
            std::from_chars(from, from + std::strlen(from), exponent);
            break;
        }
    }
    // For "1.2300e+02" the digits are 12300 with one before the point and exponent 2, so pointPos
    // is 3; with the trailing zeros stripped this reads 0.123 * 10^3. For "0.0050" the three
    // leading zeros move pointPos from 1 to -2, leaving 0.5 * 10^-2.
    d.pointPos = intDigits + exponent;
    // Strip leading zeros (each moves the point one place left).
    std::size_t lead = 0;
    while (lead < d.digits.size() && d.digits[lead] == '0') {
        ++lead;
    }
    d.digits.erase(0, lead);
    d.pointPos -= static_cast<int>(lead);
    while (!d.digits.empty() && d.digits.back() == '0') {
        d.digits.pop_back();
    }
    if (d.digits.empty()) {
        d.pointPos = 0;
    }
    return d;
}

// The exact decimal expansion of x rounded in the given format, always with
// a '.' whatever the C library's locale says (to_chars never looks at it).
Decimal ExactDecimal(double x, std::chars_format format, int precision) {
    // Room for the up to 309 integer digits of the largest double plus the requested decimals; the
    // last byte is held back for the terminator.
    std::vector<char> buf(400 + static_cast<std::size_t>(precision));
    const auto [end, ec] =
        std::to_chars(buf.data(), buf.data() + buf.size() - 1, x, format, precision);
    *(ec == std::errc() ? end : buf.data()) = '\0';
    return ParseDecimalText(buf.data());
}

Decimal RoundSignificant(double x, int p) {
    // Scientific precision counts the digits after the first, hence p - 1: with p 3, 12.345
    // becomes 1.23e+01.
    return ExactDecimal(x, std::chars_format::scientific, p - 1);
}

Decimal RoundDecimals(double x, int d) {
    return ExactDecimal(x, std::chars_format::fixed, d);
}

// Exponent of the leading significant digit of x (x finite, not zero).
int DecimalExponent(double x) {
    char buf[64];
    // Written with 26 significant digits, so the exponent comes from a near-exact expansion and
    // not from a short rounding that could carry into the next power (9.96 at two digits reads
    // 1.0e+01).
    const auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 25);
    const char* e = ec == std::errc() ? std::find(buf, end, 'e') : end;
    int exponent = 0;
    if (e != end) {
        const char* from = e + 1;
        if (from != end && *from == '+') {
            ++from;
        }
        std::from_chars(from, end, exponent);
    }
    return exponent;
}

char DigitAt(const Decimal& d, int index) {
    return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[index] : '0';
}

// "d.ddd" + "E" + exponent; `plusSign` writes "E+n" for exponents >= 0.
std::string ExponentText(const Decimal& d, char sep, int minFraction, bool plusSign) {
    std::string out;
    if (d.negative && !d.digits.empty()) {
        out.push_back('-');
    }
    out.push_back(DigitAt(d, 0));
    // At least minFraction decimals, more when the rounded value has more digits: FormatScientific
    // asks for 4, so 1 is written 1.0000.
    const int fraction = std::max(minFraction, static_cast<int>(d.digits.size()) - 1);
    if (fraction > 0) {
        out.push_back(sep);
        for (int i = 1; i <= fraction; ++i) {
            out.push_back(DigitAt(d, i));
        }
    }
    const int exponent = d.digits.empty() ? 0 : d.pointPos - 1;
    out.push_back('E');
    if (exponent < 0) {
        out.push_back('-');
    } else if (plusSign) {
        out.push_back('+');
    }
    out += std::to_string(std::abs(exponent));
    return out;
}

std::string FixedText(const Decimal& d, char sep, int decimals) {
    std::string out;
    if (d.negative && !d.digits.empty()) {
        out.push_back('-');
    }
    // A value below 1 (pointPos 0 or less) starts with a single 0, and the fraction reads DigitAt
    // from pointPos on, yielding the zeros after the point: 0.005 (pointPos -2) gives 0, 0, 5.
    if (d.pointPos <= 0) {
        out.push_back('0');
    } else {
        for (int i = 0; i < d.pointPos; ++i) {
            out.push_back(DigitAt(d, i));
        }
    }
    if (decimals > 0) {
        out.push_back(sep);
        for (int k = 0; k < decimals; ++k) {
            out.push_back(DigitAt(d, d.pointPos + k));
        }
    }
    return out;
}

const char* NonFiniteText(double x) {
    if (std::isnan(x)) {
        return "NAN";
    }
    return x < 0 ? "-INF" : "INF";
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

} // namespace

std::int64_t Round(double x) {
    if (std::isnan(x)) {
        return 0;
    }
    const double r = std::nearbyint(x); // default rounding mode: halves to even
    // 9.2233720368547758e18 is 2^63, so a rounded value at or past either end of the int64 range
    // saturates instead of reaching the cast.
    if (r >= 9.2233720368547758e18) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (r <= -9.2233720368547758e18) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(r);
}

std::string FormatFixed(double value, int precision, int decimals, char decimalSeparator) {
    if (!std::isfinite(value)) {
        return NonFiniteText(value);
    }
    precision = std::clamp(precision, 1, 18);
    decimals = std::clamp(decimals, 0, 18);
    Decimal d;
    // Zero skips rounding: the empty Decimal prints as 0 with the requested decimals, and with no
    // minus sign even for -0.
    if (value != 0) {
        const int e = DecimalExponent(value);
        // e - precision + 1 is the place of the last significant digit allowed, and the coarser of
        // that place and -decimals decides the single rounding. Take 12.345 with p 3, d 3: the
        // place is -1, above -3, so it rounds to 12.3 and is written 12.300. Take 0.0012345 with p
        // 6, d 3: the place -8 is below -3, so it rounds to 0.001.
        d = (e - precision + 1 > -decimals) ? RoundSignificant(value, precision)
                                            : RoundDecimals(value, decimals);
    }
    // 123456 with p 3 rounds to the digits 123 with pointPos 6, which is more than 3, so it is
    // written 1.23E5.
    if (d.pointPos > precision) {
        return ExponentText(d, decimalSeparator, 0, false);
    }
    return FixedText(d, decimalSeparator, decimals);
}

std::string FormatGeneral(double value, char decimalSeparator, int significantDigits) {
    if (!std::isfinite(value)) {
        return NonFiniteText(value);
    }
    significantDigits = std::clamp(significantDigits, 1, 18);
    if (value == 0) {
        return "0";
    }
    const Decimal d = RoundSignificant(value, significantDigits);
    const int exponent = d.pointPos - 1;
    if (d.digits.empty()) {
        return "0";
    }
    // With 15 digits, 0.000012345 (exponent -5) is still written fixed, but 0.0000012345 (exponent
    // -6) becomes 1.2345E-6.
    if (exponent < -5 || d.pointPos > significantDigits) {
        return ExponentText(d, decimalSeparator, 0, false);
    }
    // Only the digits after the point are written, so the stripped trailing zeros never print:
    // 0.000012345 has 5 digits and pointPos -4, giving 9 decimals.
    const int fraction = std::max(0, static_cast<int>(d.digits.size()) - d.pointPos);
    return FixedText(d, decimalSeparator, fraction);
}

std::string FormatScientific(double value, char decimalSeparator) {
    if (!std::isfinite(value)) {
        return NonFiniteText(value);
    }
    const Decimal d = RoundSignificant(value, 5);
    return ExponentText(d, decimalSeparator, 4, true);
}

bool TryParseNumber(std::string_view text, char decimalSeparator, double& value) {
    const std::string_view s = Trim(text);
    std::size_t i = 0;
    // The digits of the mantissa as one integer, while it has at most 15
    // significant digits; `exact` turns false beyond.
    std::uint64_t significand = 0;
    int significantDigits = 0;
    int fractionDigits = 0;
    bool exact = true;
    auto mantissaDigitsFrom = [&](std::size_t& k, bool fraction) {
        const std::size_t start = k;
        while (k < s.size() && s[k] >= '0' && s[k] <= '9') {
            // Leading zeros do not count: "0.00123" leaves significand 123, with 3 significant
            // digits and 5 fraction digits, so power is -5.
            if ((significand != 0 || s[k] != '0') && ++significantDigits > 15) {
                exact = false;
            }
            if (exact) {
                significand = significand * 10 + static_cast<std::uint64_t>(s[k] - '0');
            }
            fractionDigits += fraction ? 1 : 0;
            ++k;
        }
        return k - start;
    };
    const bool plus = i < s.size() && s[i] == '+';
    const bool minus = i < s.size() && s[i] == '-';
    if (plus || minus) {
        ++i;
    }
    std::size_t mantissaDigits = mantissaDigitsFrom(i, false);
    std::size_t separatorAt = std::string_view::npos;
    // Only the given separator continues the mantissa: with ',' the text 1.5 stops at the point
    // and then fails the end check below.
    if (i < s.size() && s[i] == decimalSeparator) {
        separatorAt = i;
        ++i;
        mantissaDigits += mantissaDigitsFrom(i, true);
    }
    if (mantissaDigits == 0) {
        return false;
    }
    int exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        const bool negative = i < s.size() && s[i] == '-';
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            ++i;
        }
        const std::size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            // The exponent stops growing once it reaches 100000, far past the double range, so a
            // long run of exponent digits cannot overflow the int; such values go on to
            // from_chars.
            if (exponent < 100000) {
                exponent = exponent * 10 + (s[i] - '0');
            }
            ++i;
        }
        if (i == start) {
            return false;
        }
        exponent = negative ? -exponent : exponent;
    }
    if (i != s.size()) {
        return false;
    }
    // A mantissa of at most 15 digits and a power of ten up to 22 are both
    // exact doubles; one multiplication or division rounds their result
    // correctly, as from_chars would.
    const int power = exponent - fractionDigits;
    if (exact && power >= -22 && power <= 22) {
        static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                            1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        double v = static_cast<double>(significand);
        v = power < 0 ? v / powers[-power] : v * powers[power];
        value = minus ? -v : v;
        return true;
    }
    // from_chars reads the text as it stands unless it has a leading plus
    // sign or another separator than the point; those are rewritten first.
    std::string normal;
    std::string_view number = s;
    if (plus || (separatorAt != std::string_view::npos && decimalSeparator != '.')) {
        normal.assign(s);
        if (separatorAt != std::string_view::npos) {
            normal[separatorAt] = '.';
        }
        if (plus) {
            normal.erase(0, 1);
        }
        number = normal;
    }
    double parsed = 0;
    // from_chars reports a result outside the double range as an error, so such a number returns
    // false.
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), parsed);
    if (ec != std::errc() || end != number.data() + number.size()) {
        return false;
    }
    value = parsed;
    return true;
}

double ParseNumberOr(std::string_view text, char decimalSeparator, double fallback) {
    double v = fallback;
    return TryParseNumber(text, decimalSeparator, v) ? v : fallback;
}

bool TryParseInteger(std::string_view text, std::int64_t& value) {
    std::string_view s = text;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        // A plus followed by a minus is refused here, because from_chars would read the rest as a
        // negative number.
        if (!s.empty() && s.front() == '-') {
            return false;
        }
    }
    if (s.empty()) {
        return false;
    }
    // Up to 18 plain digits cannot overflow: no need for the general conversion.
    if (s.size() <= 18) {
        std::int64_t digits = 0;
        std::size_t i = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            digits = digits * 10 + (s[i++] - '0');
        }
        // A sign or any other character falls through to from_chars, which also detects overflow
        // in longer texts; "-5" is read there.
        if (i == s.size()) {
            value = digits;
            return true;
        }
    }
    std::int64_t parsed = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), parsed);
    if (ec != std::errc() || end != s.data() + s.size()) {
        return false;
    }
    value = parsed;
    return true;
}

namespace {

bool UsableSeparator(const QString& point) {
    // The separator must be one UTF-16 unit of printable ASCII other than space, so that it fits
    // the char the formats and parsers take.
    return point.size() == 1 && point.at(0).unicode() > 0x20 && point.at(0).unicode() < 0x7F;
}

} // namespace

char LocaleDecimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    return UsableSeparator(point) ? static_cast<char>(point.at(0).unicode()) : '.';
}

std::string UnusableLocaleDecimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    return UsableSeparator(point) ? std::string() : point.toStdString();
}
