// What the readers and writers of the spectrum file formats share: lines
// and header values read with errors that name the file and the line, the
// exchange formats' counts, words and descriptions, and the writers' numbers.
// Internal to the formats.
#pragma once

#include "core/Ansi.h"
#include "core/Errors.h"
#include "core/NumberFormat.h"
#include "core/SpectrumExportFiles.h"
#include "core/SpectrumTextFile.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace FormatSupport {

// Splits bytes into lines ending at CR, LF or CR LF. With `complete` false
// the bytes are only the beginning of a file: a last line without its end
// is not known in full and is reported as cut.
class TLineReader {
public:
    enum class TStatus { Line, End, Cut };

    TLineReader(std::string_view bytes, bool complete) : Bytes(bytes), Complete(complete) {}

    TStatus Next(std::string_view& line) {
        if (Pos >= Bytes.size()) {
            return Complete ? TStatus::End : TStatus::Cut;
        }
        // A plain loop: find_first_of looks each byte up in the set of two.
        std::size_t end = Pos;
        while (end < Bytes.size() && Bytes[end] != '\r' && Bytes[end] != '\n') {
            ++end;
        }
        if (end == Bytes.size()) {
            if (!Complete) {
                return TStatus::Cut;
            }
            line = Bytes.substr(Pos);
            Pos = Bytes.size();
            return TStatus::Line;
        }
        line = Bytes.substr(Pos, end - Pos);
        Pos = end + 1;
        if (Bytes[end] == '\r' && Pos < Bytes.size() && Bytes[Pos] == '\n') {
            ++Pos;
        }
        return TStatus::Line;
    }

private:
    std::string_view Bytes;
    bool Complete;
    std::size_t Pos = 0;
};

// The text of a line after its first tab; the whole line when it has none.
inline std::string_view ValueOf(std::string_view line) {
    const std::size_t tab = line.find('\t');
    return tab == std::string_view::npos ? line : line.substr(tab + 1);
}

// Field `n` (from 1) of a line; empty when the line has fewer fields.
inline std::string_view FieldOf(std::string_view line, int n) {
    std::size_t start = 0;
    for (int i = 1; i < n; ++i) {
        const std::size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            return {};
        }
        start = tab + 1;
    }
    const std::size_t tab = line.find('\t', start);
    return line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
}

inline bool TryInt32(std::string_view text, std::int32_t& value) {
    std::int64_t v = 0;
    if (!TryParseInteger(text, v) || v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    value = static_cast<std::int32_t>(v);
    return true;
}

// A count field or count line: a 32-bit integer, anything else 0.
inline std::int32_t IntegerOrZero(std::string_view text) {
    std::int32_t value = 0;
    return TryInt32(text, value) ? value : 0;
}

inline std::int32_t Saturated(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Reads one file's lines and turns bad header values into conversion errors
// that name the file and the physical line.
class TTextDecoder {
public:
    TTextDecoder(std::string_view bytes, const QString& name, char separator, bool complete)
        : Lines(bytes, complete), Name(name), Separator(separator) {}

    // The next line; false at the end of the file. Throws when the line lies
    // beyond the part of the file that was read.
    bool Next(std::string_view& line) {
        switch (Lines.Next(line)) {
        case TLineReader::TStatus::Line:
            ++Physical;
            return true;
        case TLineReader::TStatus::End:
            return false;
        case TLineReader::TStatus::Cut:
            break;
        }
        throw EConversionError(QCoreApplication::translate(
                                   "Files",
                                   "%1: the spectrum runs on beyond the first %2 MiB, more than a "
                                   "spectrum text file can hold")
                                   .arg(Name)
                                   .arg(MaxSpectrumTextBytes / (1024 * 1024)));
    }

    // The next line, or an empty one at the end of the file.
    std::string_view NextOrEmpty() {
        std::string_view line;
        return Next(line) ? line : std::string_view();
    }

    std::int32_t Integer(std::string_view text) const {
        std::int32_t value = 0;
        if (!TryInt32(text, value)) {
            throw Invalid(text, QCoreApplication::translate("Files", "integer"));
        }
        return value;
    }

    double Number(std::string_view text) const {
        double value = 0;
        if (!TryParseNumber(text, Separator, value) || !std::isfinite(value)) {
            throw Invalid(text, QCoreApplication::translate("Files", "number"));
        }
        return value;
    }

    EConversionError Error(const QString& what) const { return ErrorAt(Physical, what); }

    // An error at an earlier line, for checks that look at a whole column.
    EConversionError ErrorAt(int line, const QString& what) const {
        return EConversionError(QStringLiteral("%1, line %2: %3").arg(Name).arg(line).arg(what));
    }

    // The physical number of the line read last, from 1.
    int Line() const { return Physical; }

private:
    EConversionError Invalid(std::string_view text, const QString& kind) const {
        constexpr std::size_t shown = 40;
        QString quoted = AnsiToText(text.substr(0, shown));
        if (text.size() > shown) {
            quoted += QStringLiteral("...");
        }
        return Error(
            QCoreApplication::translate("Files", "'%1' is not a valid %2").arg(quoted, kind));
    }

    TLineReader Lines;
    QString Name;
    char Separator;
    int Physical = 0;
};

// Whitespace-separated words of a line.
inline std::vector<std::string_view> WordsOf(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t", pos);
        if (start == std::string_view::npos) {
            break;
        }
        const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
        words.push_back(line.substr(start, end - start));
        pos = end;
    }
    return words;
}

inline bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

inline std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// "$KEY:" with upper-case letters and underscores.
inline bool IsSpeKey(std::string_view line) {
    line = Trimmed(line);
    if (line.size() < 3 || line.front() != '$' || line.back() != ':') {
        return false;
    }
    return std::all_of(line.begin() + 1, line.end() - 1,
                       [](char c) { return (c >= 'A' && c <= 'Z') || c == '_'; });
}

// What an SPE, CSV or N42 file gives starts empty: no channels, nothing
// dropped, no description or start. The live time keeps its value until the
// file gives one.
inline void StartForeignSpectrum(TCalSpectrum& s) {
    s.Size = 0;
    s.Offset = 0;
    s.Channels = {};
    s.Dropped = 0;
    s.Description.clear();
    s.Start.clear();
    s.SerialNumber = -1;
    s.SampleID = -1;
    s.EnergyBoundaries.clear();
    s.EnergyMiss = 0;
    s.LiveTime = -1;
    s.RealTime = -1;
    s.FileDescription.clear();
}

// A serial number or sample ID: a whole number from 0 to 65535, else -1.
inline std::int32_t WordNumber(std::string_view text) {
    std::int64_t v = 0;
    return TryParseInteger(Trimmed(text), v) && v >= 0 && v <= 65535 ? static_cast<std::int32_t>(v)
                                                                     : -1;
}

// Counts `n` channels beyond the sample as dropped (at most 2^31 - 1).
inline void DropChannels(TCalSpectrum& s, std::int64_t n) {
    s.Dropped = static_cast<std::int32_t>(
        std::min<std::int64_t>(std::numeric_limits<std::int32_t>::max(), s.Dropped + n));
}

// Stores the count of `channel`; channels beyond the sample are counted.
inline void StoreCount(TCalSpectrum& s, std::int64_t channel, std::int32_t count) {
    if (channel >= MaxChannels) {
        DropChannels(s, 1);
        return;
    }
    s.Channels[static_cast<std::size_t>(channel)] = count;
    s.Size = std::max<std::int32_t>(s.Size, static_cast<std::int32_t>(channel) + 1);
}

inline std::int32_t CountOf(const TTextDecoder& in, std::string_view text) {
    const std::int32_t count = in.Integer(text);
    if (count < 0) {
        throw in.Error(QCoreApplication::translate("Files", "the count %1 is negative").arg(count));
    }
    return count;
}

inline void AppendDescription(std::string& description, std::string_view text) {
    text = Trimmed(text);
    if (text.empty()) {
        return;
    }
    if (!description.empty()) {
        description.append(", ");
    }
    description.append(text);
}

// "MM/dd/yyyy HH:mm[:ss]" of an SPE file's $DATE_MEA as a start; empty when
// the date has another form or does not exist.
inline std::string SpeStart(std::string_view date) {
    static const QRegularExpression form(
        QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    const QRegularExpressionMatch m = form.match(AnsiToText(Trimmed(date)));
    if (!m.hasMatch()) {
        return {};
    }
    const auto two = [&m](int n) { return m.captured(n).rightJustified(2, QLatin1Char('0')); };
    const QString iso = QStringLiteral("%1-%2-%3T%4:%5:%6")
                            .arg(m.captured(3), two(1), two(2), two(4), two(5),
                                 m.captured(6).isEmpty() ? QStringLiteral("00") : m.captured(6));
    return MeasurementStartText(iso.toStdString());
}

// SPE numbers have a decimal point whatever the separator of the other layouts.
inline double DotNumber(const TTextDecoder& in, std::string_view text) {
    double value = 0;
    if (!TryParseNumber(text, '.', value) || !std::isfinite(value)) {
        constexpr std::size_t shown = 40;
        throw in.Error(
            QStringLiteral("'%1' is not a valid number").arg(AnsiToText(text.substr(0, shown))));
    }
    return value;
}

// --- Writers ---------------------------------------------------------------

inline int WrittenChannels(const TExchangeSpectrum& x) {
    return static_cast<int>(std::min<std::size_t>(x.Counts.size(), MaxChannels));
}

// A time in seconds: "300", "299.5".
inline std::string Seconds(double value) {
    return FormatGeneral(value, '.');
}

// Coefficients round-trip exactly with 17 significant digits.
inline std::string Coefficient(double value) {
    return FormatGeneral(value, '.', 17);
}

// The calibration's coefficients up to the last one that is not zero, at
// least two.
inline int UsedCoefficients(const TFileCalibration& c) {
    int used = static_cast<int>(c.size());
    while (used > 2 && c[static_cast<std::size_t>(used - 1)] == 0) {
        --used;
    }
    return used;
}

// A description's bytes (Windows-1252) on one line: line breaks and other
// control characters as blanks, so a description cannot end a line of the
// file.
inline std::string OneLine(std::string bytes) {
    for (char& c : bytes) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = ' ';
        }
    }
    return bytes;
}

// "c0 c1 ..." (SPE, N42) or "c0,c1,..." (CSV): the used coefficients.
inline std::string CoefficientList(const TFileCalibration& c, char separator) {
    std::string list;
    for (int i = 0; i < UsedCoefficients(c); ++i) {
        if (i > 0) {
            list.push_back(separator);
        }
        list += Coefficient(c[static_cast<std::size_t>(i)]);
    }
    return list;
}

} // namespace FormatSupport
