#include "core/SpectrumTextFile.h"

#include "core/Ansi.h"
#include "core/AtomicWrite.h"
#include "core/Errors.h"
#include "core/NumberFormat.h"
#include "core/PolynomialFit.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::string_view VintravaTag = "Vintrava";
constexpr std::string_view ChannelDataLine = "[CHANNELDATA]";
constexpr int ZemaDefaultStartField = 13;
constexpr int ZemaSpectrumFieldsSearched = 29;
constexpr int HeliomatFirstDataLine = 14;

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
std::string_view ValueOf(std::string_view line) {
    const std::size_t tab = line.find('\t');
    return tab == std::string_view::npos ? line : line.substr(tab + 1);
}

// Field `n` (from 1) of a line; empty when the line has fewer fields.
std::string_view FieldOf(std::string_view line, int n) {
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

bool TryInt32(std::string_view text, std::int32_t& value) {
    std::int64_t v = 0;
    if (!TryParseInteger(text, v) || v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    value = static_cast<std::int32_t>(v);
    return true;
}

// A count field or count line: a 32-bit integer, anything else 0.
std::int32_t IntegerOrZero(std::string_view text) {
    std::int32_t value = 0;
    return TryInt32(text, value) ? value : 0;
}

std::int32_t Saturated(std::int64_t v) {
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
        throw EConversionError(
            QStringLiteral("%1: the spectrum runs on beyond the first %2 MiB, more than a "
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
            throw Invalid(text, QStringLiteral("integer"));
        }
        return value;
    }

    double Number(std::string_view text) const {
        double value = 0;
        if (!TryParseNumber(text, Separator, value) || !std::isfinite(value)) {
            throw Invalid(text, QStringLiteral("number"));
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
        return Error(QStringLiteral("'%1' is not a valid %2").arg(quoted, kind));
    }

    TLineReader Lines;
    QString Name;
    char Separator;
    int Physical = 0;
};

void ReadZema(TTextDecoder& in, TCalSpectrum& s, TFileCalibration& cal) {
    int startField = ZemaDefaultStartField;
    std::string_view line;
    for (int number = 2; in.Next(line); ++number) {
        switch (number) {
        case 5:
            s.RefVoltage = in.Number(ValueOf(line));
            break;
        case 6: {
            // The number is followed by a unit; without a space there is no number.
            const std::string_view value = ValueOf(line);
            const std::size_t space = value.find(' ');
            s.AdcResolution = in.Integer(space == std::string_view::npos ? std::string_view()
                                                                         : value.substr(0, space));
            break;
        }
        case 7:
            s.Offset = in.Integer(ValueOf(line));
            break;
        case 9:
        case 10:
        case 11:
        case 12:
            cal[number - 9] = in.Number(ValueOf(line));
            break;
        case 20:
            startField = ZemaDefaultStartField;
            for (int k = 1; k <= ZemaSpectrumFieldsSearched; ++k) {
                if (FieldOf(line, k) == "SPECTRUM") {
                    startField = k + 1;
                    break;
                }
            }
            break;
        case 23: {
            s.LifeTime = in.Integer(FieldOf(line, 2));
            // Skip to the start field, then one count per field.
            std::size_t pos = 0;
            bool present = true;
            for (int k = 1; k < startField && present; ++k) {
                const std::size_t tab = line.find('\t', pos);
                present = tab != std::string_view::npos;
                pos = tab + 1;
            }
            int count = 0;
            while (present) {
                const std::size_t tab = line.find('\t', pos);
                const std::string_view field = line.substr(
                    pos, tab == std::string_view::npos ? std::string_view::npos : tab - pos);
                if (count == CalChannels) {
                    throw in.Error(QStringLiteral("more than %1 counts, more than a spectrum holds")
                                       .arg(CalChannels));
                }
                s.Channels[count++] = IntegerOrZero(field);
                present = tab != std::string_view::npos;
                pos = tab + 1;
            }
            s.Size = count;
            return; // nothing after the data line is read
        }
        default:
            break;
        }
    }
}

void ReadVintrava(TTextDecoder& in, TCalSpectrum& s) {
    s.Size = 256;
    s.Offset = 0;
    s.AdcResolution = 256;
    s.RefVoltage = 2500;
    std::string_view line;
    while (in.Next(line)) {
        if (line == ChannelDataLine) {
            break;
        }
    }
    // Counts beyond the last entry of the array are dropped: they lie far
    // outside the 256-channel spectrum.
    for (int index = 0; index < CalChannels && in.Next(line); ++index) {
        s.Channels[index] = IntegerOrZero(line);
    }
}

void ReadHeliomat(TTextDecoder& in, TCalSpectrum& s, TFileCalibration& cal) {
    s.Offset = 0;
    s.RefVoltage = 4096;
    std::int32_t eMin = 0;
    std::int32_t eMax = 0;
    int groupLength = 1;
    int firstIndex = 1;
    int groups = 0;
    int inGroup = 0;
    std::int64_t sum = 0;
    std::string_view line;
    // The line after the "ADR" line is line 2, wherever that line stood.
    for (int number = 2; in.Next(line); ++number) {
        switch (number) {
        case 7:
            eMin = in.Integer(ValueOf(line));
            continue;
        case 8:
            eMax = in.Integer(ValueOf(line));
            continue;
        case 9:
            s.LifeTime = in.Integer(ValueOf(line));
            continue;
        case 10: {
            const std::int32_t n = in.Integer(ValueOf(line));
            if (n < 0 || n > MaxChannels) {
                throw in.Error(QStringLiteral("SIZE %1 is not a number of channels from 0 to %2")
                                   .arg(n)
                                   .arg(MaxChannels));
            }
            s.AdcResolution = n;
            // 2048 and 4096 ADC channels come summed to 1024 channels; their
            // groups fill the spectrum from index 0, so every group is a
            // channel of the 1024-channel sample.
            if (n == 2048 || n == 4096) {
                groupLength = n / 1024;
                firstIndex = 0;
                s.Size = 1024;
            } else {
                groupLength = 1;
                firstIndex = 1;
                s.Size = n;
            }
            continue;
        }
        case HeliomatFirstDataLine: {
            // The calibration maps energy to channel, E_min to channel 0.
            const std::int64_t range = std::int64_t{eMax} - eMin;
            if (range >= 1) {
                cal[1] = s.Size / static_cast<double>(range);
                cal[0] = -static_cast<double>(eMin) * cal[1];
            } else {
                cal[1] = s.Size / 10000.0;
                cal[0] = 0;
            }
            break;
        }
        default:
            if (number < HeliomatFirstDataLine) {
                continue;
            }
            break;
        }
        if (groups >= s.Size) {
            return; // the lines after the last group are not read
        }
        sum += IntegerOrZero(ValueOf(line));
        if (++inGroup == groupLength) {
            const int index = firstIndex + groups;
            if (index >= 0 && index < CalChannels) {
                s.Channels[index] = Saturated(sum);
            }
            ++groups;
            inGroup = 0;
            sum = 0;
        }
        if (groups >= s.Size) {
            return;
        }
    }
}

// Whitespace-separated words of a line.
std::vector<std::string_view> WordsOf(std::string_view line) {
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

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// "$KEY:" with upper-case letters and underscores.
bool IsSpeKey(std::string_view line) {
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
void StartForeignSpectrum(TCalSpectrum& s) {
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
std::int32_t WordNumber(std::string_view text) {
    std::int64_t v = 0;
    return TryParseInteger(Trimmed(text), v) && v >= 0 && v <= 65535 ? static_cast<std::int32_t>(v)
                                                                     : -1;
}

// Counts `n` channels beyond the sample as dropped (at most 2^31 - 1).
void DropChannels(TCalSpectrum& s, std::int64_t n) {
    s.Dropped = static_cast<std::int32_t>(
        std::min<std::int64_t>(std::numeric_limits<std::int32_t>::max(), s.Dropped + n));
}

// Stores the count of `channel`; channels beyond the sample are counted.
void StoreCount(TCalSpectrum& s, std::int64_t channel, std::int32_t count) {
    if (channel >= MaxChannels) {
        DropChannels(s, 1);
        return;
    }
    s.Channels[static_cast<std::size_t>(channel)] = count;
    s.Size = std::max<std::int32_t>(s.Size, static_cast<std::int32_t>(channel) + 1);
}

std::int32_t CountOf(const TTextDecoder& in, std::string_view text) {
    const std::int32_t count = in.Integer(text);
    if (count < 0) {
        throw in.Error(QStringLiteral("the count %1 is negative").arg(count));
    }
    return count;
}

void AppendDescription(std::string& description, std::string_view text) {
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
std::string SpeStart(std::string_view date) {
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
double DotNumber(const TTextDecoder& in, std::string_view text) {
    double value = 0;
    if (!TryParseNumber(text, '.', value) || !std::isfinite(value)) {
        constexpr std::size_t shown = 40;
        throw in.Error(
            QStringLiteral("'%1' is not a valid number").arg(AnsiToText(text.substr(0, shown))));
    }
    return value;
}

// `line` is the first "$KEY:" line.
void ReadSpe(TTextDecoder& in, std::string_view line, TCalSpectrum& s, TFileCalibration& cal) {
    StartForeignSpectrum(s);
    TFileCalibration mcaCal{};
    TFileCalibration enerFit{};
    std::string id;
    std::string date;
    bool realStandsIn = false;
    bool pending = true; // `line` is a key not yet handled
    for (;;) {
        if (!pending && !in.Next(line)) {
            break;
        }
        pending = false;
        const std::string_view key = Trimmed(line);
        if (!IsSpeKey(key)) {
            realStandsIn = realStandsIn || key == SpeRealTimeStandIn;
            continue; // lines of sections that are not read
        }
        const auto nextValue = [&]() -> std::optional<std::string_view> {
            std::string_view value;
            if (!in.Next(value)) {
                return std::nullopt;
            }
            if (IsSpeKey(value)) {
                line = value;
                pending = true;
                return std::nullopt;
            }
            return value;
        };
        if (key == "$SPEC_ID:") {
            if (const auto v = nextValue()) {
                id = Trimmed(*v);
            }
        } else if (key == "$DATE_MEA:") {
            if (const auto v = nextValue()) {
                date = Trimmed(*v);
            }
        } else if (key == "$MEAS_TIM:") {
            if (const auto v = nextValue()) {
                const auto words = WordsOf(*v);
                const double live = DotNumber(in, words.empty() ? std::string_view() : words[0]);
                if (live < 0 || live > std::numeric_limits<std::int32_t>::max()) {
                    throw in.Error(QStringLiteral("the live time %1 s is out of range").arg(live));
                }
                s.LifeTime = static_cast<std::int32_t>(std::lround(live));
                s.LiveTime = live;
                if (words.size() > 1) {
                    const double real = DotNumber(in, words[1]);
                    if (real < 0) {
                        throw in.Error(QStringLiteral("the real time %1 s is negative").arg(real));
                    }
                    s.RealTime = real;
                }
            }
        } else if (key == "$DATA:") {
            const auto range = nextValue();
            if (!range) {
                continue;
            }
            const auto words = WordsOf(*range);
            if (words.size() < 2) {
                throw in.Error(QStringLiteral("the data range needs a first and a last channel"));
            }
            const std::int32_t first = in.Integer(words[0]);
            const std::int32_t last = in.Integer(words[1]);
            if (first < 0 || last < first) {
                throw in.Error(QStringLiteral("the data range %1 to %2 is not a range of channels")
                                   .arg(first)
                                   .arg(last));
            }
            std::int64_t channel = first;
            while (const auto v = nextValue()) {
                // Most lines hold one count: read the words in place.
                const std::string_view values = *v;
                std::size_t pos = 0;
                for (;;) {
                    while (pos < values.size() && IsBlank(values[pos])) {
                        ++pos;
                    }
                    if (pos == values.size()) {
                        break;
                    }
                    std::size_t end = pos;
                    while (end < values.size() && !IsBlank(values[end])) {
                        ++end;
                    }
                    StoreCount(s, channel++, CountOf(in, values.substr(pos, end - pos)));
                    pos = end;
                }
            }
        } else if (key == "$ENER_FIT:" || key == "$MCA_CAL:") {
            TFileCalibration& target = key == "$MCA_CAL:" ? mcaCal : enerFit;
            auto v = nextValue();
            if (v && key == "$MCA_CAL:") {
                v = nextValue(); // the first line holds the number of coefficients
            }
            if (!v) {
                continue;
            }
            const auto words = WordsOf(*v);
            for (std::size_t k = 0; k < words.size() && k < target.size(); ++k) {
                const bool unit = k > 0 && std::isalpha(static_cast<unsigned char>(words[k][0])) &&
                                  words[k] != "nan" && words[k] != "inf";
                if (unit) {
                    break; // the unit after the coefficients
                }
                target[k] = DotNumber(in, words[k]);
            }
        }
    }
    cal = IsAllZero(mcaCal) ? enerFit : mcaCal;
    if (realStandsIn) {
        s.RealTime = -1;
    }
    std::string description;
    AppendDescription(description, id);
    s.Start = SpeStart(date);
    if (s.Start.empty() && !date.empty()) {
        AppendDescription(description, "measured " + date);
    }
    s.FileDescription = description;
    s.Description = DescriptionWithStart(description, s.Start);
}

bool IsCsvComment(std::string_view line) {
    line = Trimmed(line);
    return !line.empty() && line.front() == '#';
}

// The lines "# key,value" of a CSV file that the reader takes.
void ReadCsvComment(const TTextDecoder& in, std::string_view line, TCalSpectrum& s,
                    TFileCalibration& cal) {
    line = Trimmed(line).substr(1);
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) {
        return;
    }
    const QString key = AnsiToText(Trimmed(line.substr(0, comma))).toLower();
    const std::string_view value = line.substr(comma + 1);
    if (key == QLatin1String("live time (s)") || key == QLatin1String("live time")) {
        const double live = DotNumber(in, Trimmed(value));
        if (live < 0 || live > std::numeric_limits<std::int32_t>::max()) {
            throw in.Error(QStringLiteral("the live time %1 s is out of range").arg(live));
        }
        s.LifeTime = static_cast<std::int32_t>(std::lround(live));
        s.LiveTime = live;
    } else if (key == QLatin1String("real time (s)") || key == QLatin1String("real time")) {
        const double real = DotNumber(in, Trimmed(value));
        if (real < 0) {
            throw in.Error(QStringLiteral("the real time %1 s is negative").arg(real));
        }
        s.RealTime = real;
    } else if (key == QLatin1String("start")) {
        s.Start = MeasurementStartText(value);
    } else if (key == QLatin1String("energy (kev) of channel")) {
        TFileCalibration c{};
        std::size_t k = 0;
        std::size_t pos = 0;
        while (pos <= value.size()) {
            const std::size_t next = std::min(value.find(',', pos), value.size());
            const std::string_view word = Trimmed(value.substr(pos, next - pos));
            if (!word.empty()) {
                if (k == c.size()) {
                    throw in.Error(
                        QStringLiteral("more than %1 energy coefficients").arg(c.size()));
                }
                c[k++] = DotNumber(in, word);
            }
            pos = next + 1;
        }
        cal = c;
    } else if (key == QLatin1String("serial number")) {
        s.SerialNumber = WordNumber(value);
    } else if (key == QLatin1String("sample id")) {
        s.SampleID = WordNumber(value);
    } else if (key == QLatin1String("description")) {
        s.Description = std::string(Trimmed(value));
    }
}

// Fields of a CSV line beyond these are counted but not looked at.
constexpr int MaxCsvFields = 8;

struct TCsvFields {
    std::array<std::string_view, MaxCsvFields> Text{};
    int Count = 0; // every field of the line, those beyond MaxCsvFields too
};

// A field without the blanks and the double quotes around it.
std::string_view CsvField(std::string_view text) {
    text = Trimmed(text);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        text = Trimmed(text.substr(1, text.size() - 2));
    }
    return text;
}

// The fields of a line separated by `separator` ('\0': the line is one
// field). A separator at the end of the line, which some programs put after
// every row, opens no field.
TCsvFields SplitCsv(std::string_view line, char separator) {
    TCsvFields f;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t end =
            separator == '\0' ? std::string_view::npos : line.find(separator, pos);
        if (f.Count < MaxCsvFields) {
            f.Text[static_cast<std::size_t>(f.Count)] =
                CsvField(line.substr(pos, end == std::string_view::npos ? end : end - pos));
        }
        ++f.Count;
        if (end == std::string_view::npos) {
            break;
        }
        pos = end + 1;
    }
    while (f.Count > 1 && f.Count <= MaxCsvFields &&
           f.Text[static_cast<std::size_t>(f.Count - 1)].empty()) {
        --f.Count;
    }
    return f;
}

// A number of a CSV field: with a decimal point, and with ';' or tab
// between the fields also with a decimal comma.
bool CsvNumber(std::string_view text, char separator, double& value) {
    double v = 0;
    if (text.empty() ||
        !(TryParseNumber(text, '.', v) || (separator != ',' && TryParseNumber(text, ',', v))) ||
        !std::isfinite(v)) {
        return false;
    }
    value = v;
    return true;
}

// A row of numbers: every field a number or empty (an energy a program left
// out), the last one a number.
bool IsCsvDataRow(const TCsvFields& f, char separator) {
    if (f.Count > MaxCsvFields) {
        return false;
    }
    double v = 0;
    for (int i = 0; i < f.Count; ++i) {
        const std::string_view text = f.Text[static_cast<std::size_t>(i)];
        if (!CsvNumber(text, separator, v) && (text.empty() ? i == f.Count - 1 : true)) {
            return false;
        }
    }
    return true;
}

enum class TCsvColumn : std::uint8_t { Unknown, Channel, Energy, Counts };

QString CsvColumnName(TCsvColumn column) {
    switch (column) {
    case TCsvColumn::Channel:
        return QStringLiteral("channel");
    case TCsvColumn::Energy:
        return QStringLiteral("energy");
    case TCsvColumn::Counts:
        return QStringLiteral("counts");
    case TCsvColumn::Unknown:
        break;
    }
    return {};
}

// What a header word names: "Channel", "Ch", "Energy (keV)", "E [keV]",
// "Counts", "Data", ... without regard to case.
TCsvColumn CsvColumnOfWord(std::string_view word) {
    const QString w = AnsiToText(word).toLower().simplified();
    const auto startsWith = [&w](const char* prefix) {
        return w.startsWith(QLatin1String(prefix));
    };
    if (w.contains(QLatin1String("kev")) || startsWith("energ") || w == QLatin1String("e") ||
        startsWith("e (") || startsWith("e [") || startsWith("e/")) {
        return TCsvColumn::Energy;
    }
    if (startsWith("chan") || startsWith("kanal") || w == QLatin1String("ch") ||
        w == QLatin1String("ch.") || w == QLatin1String("bin") || w == QLatin1String("index")) {
        return TCsvColumn::Channel;
    }
    if (startsWith("count") || startsWith("data") || startsWith("cts") || startsWith("impuls") ||
        startsWith("intensit") || w == QLatin1String("n") || w == QLatin1String("y")) {
        return TCsvColumn::Counts;
    }
    return TCsvColumn::Unknown;
}

// What the first lines of a CSV spectrum tell: the separator, and whether
// the first line that is not a comment is a header.
struct TCsvShape {
    char Separator = '\0';
    bool Header = false;
};

// The UTF-8 byte order mark that spreadsheets put before the first line.
std::string_view WithoutByteOrderMark(std::string_view line) {
    return line.substr(0, 3) == "\xEF\xBB\xBF" ? line.substr(3) : line;
}

// A CSV spectrum: after any '#' comment lines and empty lines, a row of
// numbers, or a header followed by a row of as many numbers. The
// separator is the first of tab, ';' and ',' that either line holds; a
// file of one column needs a header that names the counts.
std::optional<TCsvShape> CsvShapeOf(std::string_view bytes) {
    TLineReader lines(WithoutByteOrderMark(bytes), true);
    std::array<std::string_view, 2> content{};
    std::size_t found = 0;
    std::string_view line;
    while (found < content.size() && lines.Next(line) == TLineReader::TStatus::Line) {
        if (!Trimmed(line).empty() && !IsCsvComment(line)) {
            content[found++] = line;
        }
    }
    if (found == 0) {
        return std::nullopt;
    }
    TCsvShape shape;
    for (const char c : {'\t', ';', ','}) {
        if (content[0].find(c) != std::string_view::npos ||
            content[1].find(c) != std::string_view::npos) {
            shape.Separator = c;
            break;
        }
    }
    const TCsvFields first = SplitCsv(content[0], shape.Separator);
    if (IsCsvDataRow(first, shape.Separator)) {
        return shape;
    }
    shape.Header = true;
    const TCsvFields second = SplitCsv(content[1], shape.Separator);
    if (found < 2 || second.Count != first.Count || !IsCsvDataRow(second, shape.Separator)) {
        return std::nullopt;
    }
    if (first.Count == 1 && CsvColumnOfWord(first.Text[0]) != TCsvColumn::Counts) {
        return std::nullopt;
    }
    return shape;
}

// Digits after the decimal mark of a number as written; many when it has
// an exponent.
int DecimalsOf(std::string_view text) {
    std::size_t mark = std::string_view::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == 'e' || text[i] == 'E') {
            return 15;
        }
        if (mark == std::string_view::npos && (text[i] == '.' || text[i] == ',')) {
            mark = i;
        }
    }
    if (mark == std::string_view::npos) {
        return 0;
    }
    int digits = 0;
    for (std::size_t i = mark + 1;
         i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        ++digits;
    }
    return digits;
}

// The energy calibration of an energy column: the polynomial of the lowest
// degree (1 to 3) that gives back every energy as it is written (to half a
// unit of its last decimal), else the least-squares cubic. `miss` is the
// farthest, in channels, that the polynomial lies from an energy.
TFileCalibration EnergyOfChannelFit(const std::vector<double>& channels,
                                    const std::vector<double>& energies, int decimals,
                                    double& miss) {
    double largest = 0;
    for (const double e : energies) {
        largest = std::max(largest, std::abs(e));
    }
    const double tolerance = 0.5 * std::pow(10.0, -std::min(decimals, 15)) + 1e-9 * largest;
    const auto energy = [](const TFileCalibration& c, double ch) {
        return c[0] + ch * (c[1] + ch * (c[2] + ch * c[3]));
    };
    std::optional<TFileCalibration> chosen;
    for (int degree = 1; degree <= 3; ++degree) {
        const std::optional<TFileCalibration> fit =
            FitLeastSquaresPolynomial(channels, energies, degree);
        if (!fit) {
            continue;
        }
        chosen = fit;
        double worst = 0;
        for (std::size_t i = 0; i < channels.size(); ++i) {
            worst = std::max(worst, std::abs(energy(*fit, channels[i]) - energies[i]));
        }
        if (worst <= tolerance) {
            break;
        }
    }
    miss = 0;
    if (!chosen) {
        return {};
    }
    const TFileCalibration& c = *chosen;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const double ch = channels[i];
        const double slope = c[1] + ch * (2 * c[2] + ch * 3 * c[3]);
        const double off = std::abs(energy(c, ch) - energies[i]);
        miss = slope > 0 ? std::max(miss, off / slope) : std::numeric_limits<double>::infinity();
    }
    return c;
}

// Reads a CSV spectrum of the shape CsvShapeOf found. The columns are the
// header's where its words name them, else by their number: counts;
// channel or energy, counts; channel, energy, counts. A first column of two
// that no header names is the channel number when it counts up by one from
// 0 or 1, the energy when it rises by steady steps; a file that both
// readings fit, or neither, is refused.
class TCsvReader {
public:
    TCsvReader(std::string_view bytes, const QString& name, bool complete, TCsvShape shape)
        : Bytes(bytes), Name(name), Complete(complete), Shape(shape) {}

    void Read(TCalSpectrum& s, TFileCalibration& cal) {
        FindColumns();
        if (FirstUndecided) {
            DecideFirstColumn();
        }
        Fill(s, cal);
    }

private:
    // Calls `row` with the decoder and the fields of every line that is not
    // empty, a comment or the header; `comment` with the comment lines.
    template <typename Row, typename Comment> void ForEachRow(Row row, Comment comment) const {
        TTextDecoder in(Bytes, Name, '.', Complete);
        std::string_view line;
        bool header = Shape.Header;
        while (in.Next(line)) {
            if (in.Line() == 1) {
                line = WithoutByteOrderMark(line);
            }
            if (Trimmed(line).empty()) {
                continue;
            }
            if (IsCsvComment(line)) {
                comment(in, line);
                continue;
            }
            if (header) {
                header = false;
                continue;
            }
            row(in, SplitCsv(line, Shape.Separator));
        }
    }

    // The columns' roles from the header words, else from their number.
    void FindColumns() {
        TTextDecoder in(Bytes, Name, '.', Complete);
        std::string_view line;
        do {
            if (!in.Next(line)) {
                return; // CsvShapeOf found a row
            }
            if (in.Line() == 1) {
                line = WithoutByteOrderMark(line);
            }
        } while (Trimmed(line).empty() || IsCsvComment(line));
        const TCsvFields first = SplitCsv(line, Shape.Separator);
        Columns = first.Count;
        std::array<TCsvColumn, MaxCsvFields> roles{};
        if (Shape.Header) {
            for (int i = 0; i < std::min(Columns, MaxCsvFields); ++i) {
                const TCsvColumn role = CsvColumnOfWord(first.Text[static_cast<std::size_t>(i)]);
                roles[static_cast<std::size_t>(i)] = role;
                if (int* column = ColumnOf(role)) {
                    if (*column >= 0) {
                        throw in.Error(
                            QStringLiteral("two columns of %1").arg(CsvColumnName(role)));
                    }
                    *column = i;
                }
            }
        }
        if (Columns > 3 && Counts < 0) {
            throw in.Error(
                QStringLiteral("%1 columns; a spectrum has counts; channel or energy, counts; "
                               "or channel, energy, counts (a header names other columns)")
                    .arg(Columns));
        }
        if (Columns == 2 && Channel < 0 && Energy < 0) {
            // The header names at most the counts: the other column is the
            // first unless the counts are.
            Counts = Counts < 0 ? 1 : Counts;
            FirstUndecided = true;
            FirstColumn = 1 - Counts;
            return;
        }
        // Columns no header word names take the roles left over, in the
        // order channel, energy, counts, unless the header names the counts
        // and what they are counted over: then the others are passed over.
        const bool named = Counts >= 0 && (Channel >= 0 || Energy >= 0);
        std::vector<TCsvColumn> left;
        for (const TCsvColumn role :
             {TCsvColumn::Channel, TCsvColumn::Energy, TCsvColumn::Counts}) {
            if (!named && *ColumnOf(role) < 0 && (Columns == 3 || role == TCsvColumn::Counts)) {
                left.push_back(role);
            }
        }
        std::size_t next = 0;
        for (int i = 0; i < std::min(Columns, 3) && next < left.size(); ++i) {
            if (roles[static_cast<std::size_t>(i)] == TCsvColumn::Unknown) {
                *ColumnOf(left[next++]) = i;
            }
        }
        if (Counts < 0) {
            throw in.Error(QStringLiteral("no column of counts"));
        }
    }

    // The first of two columns that no header names: channel numbers
    // counting up by one from 0 or 1, or energies rising by steady steps
    // (each within a factor of 3 of the first).
    void DecideFirstColumn() {
        bool byOne = true;
        bool rising = true;
        bool steady = true;
        int rows = 0;
        int firstLine = 0;
        int brokenLine = 0;
        double first = 0;
        double previous = 0;
        double firstStep = 0;
        ForEachRow(
            [&](const TTextDecoder& in, const TCsvFields& f) {
                double v = 0;
                if (f.Count != Columns ||
                    !CsvNumber(f.Text[static_cast<std::size_t>(FirstColumn)], Shape.Separator, v)) {
                    return; // the reading names the line
                }
                if (rows == 0) {
                    first = v;
                    firstLine = in.Line();
                    byOne = v == std::floor(v);
                } else {
                    const double step = v - previous;
                    byOne = byOne && step == 1;
                    const bool wasFine = rising && steady;
                    if (!(step > 0)) {
                        rising = false;
                    } else if (rows == 1) {
                        firstStep = step;
                    } else if (step > 3 * firstStep || 3 * step < firstStep) {
                        steady = false;
                    }
                    if (wasFine && !(rising && steady)) {
                        brokenLine = in.Line();
                    }
                }
                previous = v;
                ++rows;
            },
            [](const TTextDecoder&, std::string_view) {});
        if (rows == 0) {
            return;
        }
        const TTextDecoder in(Bytes, Name, '.', Complete);
        if (byOne && (first == 0 || first == 1)) {
            Channel = FirstColumn;
        } else if (byOne) {
            const QString from = QString::fromStdString(FormatGeneral(first, '.'));
            throw in.ErrorAt(firstLine,
                             QStringLiteral("the first column may be channel numbers from %1 or "
                                            "energies from %1 keV at 1 keV per channel; a header "
                                            "row naming it \"channel\" or \"energy\" decides")
                                 .arg(from));
        } else if (rising && steady) {
            Energy = FirstColumn;
        } else {
            throw in.ErrorAt(brokenLine,
                             QStringLiteral("the first column is neither channel numbers counting "
                                            "up by one nor energies rising by steady steps; a "
                                            "header row naming it \"channel\" or \"energy\" "
                                            "decides"));
        }
        FirstUndecided = false;
    }

    void Fill(TCalSpectrum& s, TFileCalibration& cal) {
        StartForeignSpectrum(s);
        cal = {};
        std::vector<double> channels;
        std::vector<double> energies;
        int decimals = 0;
        int rows = 0;
        bool energyGiven = false;
        double lastEnergy = 0;
        ForEachRow(
            [&](const TTextDecoder& in, const TCsvFields& f) {
                if (f.Count != Columns) {
                    throw in.Error(QStringLiteral("%1 fields where the file has %2 columns")
                                       .arg(f.Count)
                                       .arg(Columns));
                }
                const auto field = [&f](int column) {
                    return f.Text[static_cast<std::size_t>(column)];
                };
                std::int64_t channel = rows;
                if (Channel >= 0) {
                    double v = 0;
                    const std::string_view text = field(Channel);
                    if (!CsvNumber(text, Shape.Separator, v) || v != std::floor(v) ||
                        v > std::numeric_limits<std::int32_t>::max() ||
                        v < std::numeric_limits<std::int32_t>::min()) {
                        throw in.Error(QStringLiteral("'%1' is not a channel number")
                                           .arg(AnsiToText(text.substr(0, 40))));
                    }
                    if (v < 0) {
                        throw in.Error(QStringLiteral("the channel %1 is negative")
                                           .arg(static_cast<std::int32_t>(v)));
                    }
                    channel = static_cast<std::int64_t>(v);
                }
                if (Energy >= 0) {
                    const std::string_view text = field(Energy);
                    if (rows == 0) {
                        energyGiven = !text.empty();
                    } else if (text.empty() == energyGiven) {
                        throw in.Error(energyGiven ? QStringLiteral("the energy is missing")
                                                   : QStringLiteral("an energy where the lines "
                                                                    "before have none"));
                    }
                    double e = 0;
                    if (energyGiven) {
                        if (!CsvNumber(text, Shape.Separator, e)) {
                            throw in.Error(QStringLiteral("'%1' is not a valid energy")
                                               .arg(AnsiToText(text.substr(0, 40))));
                        }
                        if (rows > 0 && !(e > lastEnergy)) {
                            throw in.Error(
                                QStringLiteral("the energy %1 keV does not rise above the %2 keV "
                                               "of the line before")
                                    .arg(QString::fromStdString(FormatGeneral(e, '.')),
                                         QString::fromStdString(FormatGeneral(lastEnergy, '.'))));
                        }
                        lastEnergy = e;
                        if (channel < MaxChannels) {
                            channels.push_back(static_cast<double>(channel));
                            energies.push_back(e);
                            decimals = std::max(decimals, DecimalsOf(text));
                        }
                    }
                }
                StoreCount(s, channel, CountOf(in, field(Counts)));
                ++rows;
            },
            [&](const TTextDecoder& in, std::string_view line) {
                ReadCsvComment(in, line, s, cal);
            });
        s.FileDescription = s.Description;
        s.Description = DescriptionWithStart(s.Description, s.Start);
        // The calibration a comment line gives is exact; the energies are
        // rounded as the file writes them.
        if (IsAllZero(cal) && channels.size() >= 2) {
            cal = EnergyOfChannelFit(channels, energies, decimals, s.EnergyMiss);
        }
    }

    // The column of `role`; nullptr for Unknown.
    int* ColumnOf(TCsvColumn role) {
        switch (role) {
        case TCsvColumn::Channel:
            return &Channel;
        case TCsvColumn::Energy:
            return &Energy;
        case TCsvColumn::Counts:
            return &Counts;
        case TCsvColumn::Unknown:
            break;
        }
        return nullptr;
    }

    std::string_view Bytes;
    QString Name;
    bool Complete;
    TCsvShape Shape;
    int Columns = 0;
    int Channel = -1; // the column of each role, -1 when there is none
    int Energy = -1;
    int Counts = -1;
    bool FirstUndecided = false;
    int FirstColumn = 0;
};

// Elements of an N42 file nested deeper than this are refused.
constexpr int MaxN42Depth = 64;

// Reads an N42-2012 file: the first RadMeasurement whose class is
// "Foreground" (else the first one), its first Spectrum, that spectrum's
// live time and the EnergyCalibration it names.
class TN42Reader {
public:
    TN42Reader(std::string_view bytes, const QString& name, bool complete)
        : Bytes(bytes), Name(name), Complete(complete) {}

    // The XML reader takes most of its time over the counts. When the first
    // ChannelData holds nothing but digits and blanks, it is given a copy of
    // the file in which that text is cut down to its line ends (the line
    // numbers stay) and the counts are read from the file itself. Should the
    // reader not come to that text as a ChannelData element's whole content,
    // the file is read again as it is.
    void Read(TCalSpectrum& s, TFileCalibration& cal) {
        Plain = FindPlainChannelData(Bytes);
        if (Plain) {
            const TCalSpectrum given = s;
            bool done = false;
            try {
                Xml.addData(WithoutPlainCounts(*Plain));
                ReadDocument(s, cal);
                done = PlainRead;
            } catch (const TPlainCountsMissed&) {
            } catch (const EConversionError&) {
                if (PlainRead) {
                    throw;
                }
            }
            if (done) {
                return;
            }
            s = given;
            Plain.reset();
            PlainRead = false;
            Xml.clear();
        }
        Xml.addData(QByteArray::fromRawData(Bytes.data(), static_cast<qsizetype>(Bytes.size())));
        ReadDocument(s, cal);
    }

    void ReadDocument(TCalSpectrum& s, TFileCalibration& cal) {
        StartForeignSpectrum(s);
        std::map<QString, TN42Calibration> calibrations;
        int measurements = 0;
        int chosen = 0;
        bool chosenForeground = false;
        QString reference;
        QString start;
        QString measurementId;
        bool haveSpectrum = false;
        // Path of open elements, local names only.
        std::vector<QString> path;
        int current = 0; // the RadMeasurement being read, from 1
        bool currentForeground = false;
        std::optional<TCalSpectrum> candidate;
        QString candidateReference;
        QString candidateStart;
        QString candidateRemark;
        QString candidateId;
        double candidateReal = -1;
        bool candidateRealStandsIn = false; // our remark says it is the live time
        QString remark;
        std::int32_t serial = -1;
        bool spectrumDone = false;
        while (!Xml.atEnd()) {
            const QXmlStreamReader::TokenType token = Xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                path.push_back(Xml.name().toString());
                if (path.size() > MaxN42Depth) {
                    throw Error(
                        QStringLiteral("elements nested more than %1 deep").arg(MaxN42Depth));
                }
                const QString& element = path.back();
                if (path.size() == 1 && element != QLatin1String("RadInstrumentData")) {
                    throw Error(QStringLiteral("the root element is not RadInstrumentData"));
                }
                if (element == QLatin1String("RadMeasurement") && path.size() == 2) {
                    current = ++measurements;
                    if (chosenForeground) {
                        // The choice is made: later measurements are only counted.
                        Xml.skipCurrentElement();
                        path.pop_back();
                        continue;
                    }
                    currentForeground = false;
                    spectrumDone = false;
                    candidate.reset();
                    candidateReference.clear();
                    candidateStart.clear();
                    candidateRemark.clear();
                    candidateReal = -1;
                    candidateRealStandsIn = false;
                    candidateId = Xml.attributes().value(QLatin1String("id")).toString();
                } else if (element == QLatin1String("RadInstrumentIdentifier") &&
                           path.size() == 3 &&
                           path[1] == QLatin1String("RadInstrumentInformation")) {
                    serial = WordNumber(Xml.readElementText().toStdString());
                    path.pop_back();
                } else if (element == QLatin1String("EnergyCalibration") && path.size() == 2) {
                    const QString id = Xml.attributes().value(QLatin1String("id")).toString();
                    calibrations[id] = ReadCalibration();
                    path.pop_back();
                } else if (current != 0 && path.size() == 3 &&
                           path[1] == QLatin1String("RadMeasurement") &&
                           element == QLatin1String("MeasurementClassCode")) {
                    currentForeground =
                        Xml.readElementText().trimmed() == QLatin1String("Foreground");
                    path.pop_back();
                } else if (current != 0 && path.size() == 3 &&
                           path[1] == QLatin1String("RadMeasurement") &&
                           element == QLatin1String("StartDateTime")) {
                    candidateStart = Xml.readElementText().trimmed();
                    path.pop_back();
                } else if (current != 0 && path.size() == 3 &&
                           path[1] == QLatin1String("RadMeasurement") &&
                           element == QLatin1String("RealTimeDuration")) {
                    candidateReal = Duration(Xml.readElementText());
                    path.pop_back();
                } else if (current != 0 && path.size() == 3 &&
                           path[1] == QLatin1String("RadMeasurement") &&
                           element == QLatin1String("Remark")) {
                    candidateRealStandsIn =
                        candidateRealStandsIn ||
                        Xml.readElementText().trimmed().startsWith(
                            QLatin1String(N42RealTimeStandIn.data(),
                                          static_cast<qsizetype>(N42RealTimeStandIn.size())));
                    path.pop_back();
                } else if (current != 0 && path.size() == 3 &&
                           path[1] == QLatin1String("RadMeasurement") &&
                           element == QLatin1String("Spectrum") && !spectrumDone) {
                    if (chosen != 0 && !currentForeground) {
                        // A measurement that cannot replace the one chosen.
                        Xml.skipCurrentElement();
                        path.pop_back();
                        continue;
                    }
                    candidate.emplace();
                    candidate->Size = 0;
                    candidateReference = Xml.attributes()
                                             .value(QLatin1String("energyCalibrationReference"))
                                             .toString();
                } else if (candidate && path.size() == 4 && !spectrumDone &&
                           path[1] == QLatin1String("RadMeasurement") &&
                           path[2] == QLatin1String("Spectrum")) {
                    if (element == QLatin1String("Remark") && candidateRemark.isEmpty()) {
                        candidateRemark = Xml.readElementText().simplified();
                        path.pop_back();
                    } else if (element == QLatin1String("LiveTimeDuration")) {
                        candidate->LiveTime = Duration(Xml.readElementText());
                        candidate->LifeTime =
                            static_cast<std::int32_t>(std::lround(candidate->LiveTime));
                        path.pop_back();
                    } else if (element == QLatin1String("ChannelData")) {
                        const bool zeroes =
                            Xml.attributes().value(QLatin1String("compressionCode")).trimmed() ==
                            QLatin1String("CountedZeroes");
                        ReadChannelData(zeroes, *candidate);
                        haveSpectrum = true;
                        path.pop_back();
                    }
                }
            } else if (token == QXmlStreamReader::EndElement) {
                if (!path.empty()) {
                    if (path.size() == 3 && path.back() == QLatin1String("Spectrum") &&
                        path[1] == QLatin1String("RadMeasurement")) {
                        spectrumDone = true;
                    }
                    if (path.size() == 2 && path.back() == QLatin1String("RadMeasurement") &&
                        candidate && spectrumDone &&
                        (chosen == 0 || (!chosenForeground && currentForeground))) {
                        chosen = current;
                        chosenForeground = currentForeground;
                        s.Channels = candidate->Channels;
                        s.Size = candidate->Size;
                        s.Dropped = candidate->Dropped;
                        s.LifeTime = candidate->LifeTime;
                        s.LiveTime = candidate->LiveTime;
                        s.RealTime = candidateRealStandsIn ? -1 : candidateReal;
                        reference = candidateReference;
                        start = candidateStart;
                        remark = candidateRemark;
                        measurementId = candidateId;
                    }
                    path.pop_back();
                }
            }
        }
        if (Xml.hasError()) {
            if (!Complete && Xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                throw EConversionError(
                    QStringLiteral("%1: the spectrum runs on beyond the first %2 MiB, more than a "
                                   "spectrum file can hold")
                        .arg(Name)
                        .arg(MaxSpectrumTextBytes / (1024 * 1024)));
            }
            throw Error(Xml.errorString());
        }
        if (!haveSpectrum || chosen == 0) {
            throw Error(QStringLiteral("no measurement with a spectrum"));
        }
        const auto found = calibrations.find(reference);
        cal = found != calibrations.end() ? found->second.Coefficients : TFileCalibration{};
        if (found != calibrations.end() && IsAllZero(cal)) {
            s.EnergyBoundaries = found->second.Boundaries;
        }
        if (start ==
            QLatin1String(N42UnknownStart.data(), static_cast<qsizetype>(N42UnknownStart.size()))) {
            start.clear(); // we wrote it for a start the sample did not know
        }
        std::string description =
            "N42 measurement " + std::to_string(chosen) + " of " + std::to_string(measurements);
        if (!measurementId.isEmpty()) {
            description += " (" + measurementId.left(40).toStdString() + ")";
        }
        description += chosenForeground ? ", foreground" : "";
        if (!remark.isEmpty()) {
            description += ": " + TextToAnsi(remark);
        }
        s.Start = MeasurementStartText(start.toStdString());
        if (s.Start.empty() && !start.isEmpty()) {
            description += ", measured " + TextToAnsi(start.left(40));
        }
        s.Description = DescriptionWithStart(description, s.Start);
        s.FileDescription = TextToAnsi(remark);
        s.SerialNumber = serial;
    }

private:
    EConversionError Error(const QString& what) const {
        return EConversionError(
            QStringLiteral("%1, line %2: %3").arg(Name).arg(Xml.lineNumber()).arg(what));
    }

    // What an EnergyCalibration element gives: its CoefficientValues (at
    // most four are used) and its EnergyBoundaryValues (at most
    // MaxChannels + 1 are kept).
    struct TN42Calibration {
        TFileCalibration Coefficients{};
        std::vector<double> Boundaries;
    };

    // Reads an EnergyCalibration element to its end.
    TN42Calibration ReadCalibration() {
        TN42Calibration c;
        int depth = 1;
        while (depth > 0 && !Xml.atEnd()) {
            const QXmlStreamReader::TokenType token = Xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (Xml.name() == QLatin1String("CoefficientValues")) {
                    const std::vector<double> values = Numbers(Xml.readElementText(), 4);
                    std::copy(values.begin(), values.end(), c.Coefficients.begin());
                } else if (Xml.name() == QLatin1String("EnergyBoundaryValues")) {
                    c.Boundaries = Numbers(Xml.readElementText(), MaxChannels + 1);
                } else if (++depth > MaxN42Depth) {
                    throw Error(
                        QStringLiteral("elements nested more than %1 deep").arg(MaxN42Depth));
                }
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
            }
        }
        return c;
    }

    // The first `limit` numbers of a whitespace-separated list; every word
    // must be a finite number.
    std::vector<double> Numbers(const QString& text, int limit) {
        std::vector<double> values;
        const QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& word : words) {
            double v = 0;
            if (!TryParseNumber(word.toStdString(), '.', v) || !std::isfinite(v)) {
                throw Error(QStringLiteral("'%1' is not a valid number").arg(word.left(40)));
            }
            if (values.size() < static_cast<std::size_t>(limit)) {
                values.push_back(v);
            }
        }
        return values;
    }

    // An xs:duration of seconds ("PT3600S", "PT1H0M0.5S"), rounded.
    // A duration "PTnHnMn.nS" in seconds.
    double Duration(const QString& text) {
        const QString t = text.trimmed();
        static const QRegularExpression form(
            QStringLiteral("^PT(?:(\\d+)H)?(?:(\\d+)M)?(?:(\\d+(?:\\.\\d*)?)S)?$"));
        const QRegularExpressionMatch m = form.match(t);
        if (!m.hasMatch() || t == QLatin1String("PT")) {
            throw Error(QStringLiteral("'%1' is not a duration").arg(t.left(40)));
        }
        const double seconds = m.captured(1).toDouble() * 3600 + m.captured(2).toDouble() * 60 +
                               m.captured(3).toDouble();
        if (!(seconds >= 0 && seconds <= std::numeric_limits<std::int32_t>::max())) {
            throw Error(QStringLiteral("the duration '%1' is out of range").arg(t.left(40)));
        }
        return seconds;
    }

    // The whitespace-separated counts of a ChannelData element. Plain digits
    // are converted directly; other words (such as "12.0" or "1e3") go
    // through the general conversion and must be whole numbers.
    // `Text` is the element's text as the XML reader gives it (QStringView)
    // or the file's bytes of plain counts (std::string_view).
    template <typename Text> void ReadChannels(Text text, bool countedZeroes, TCalSpectrum& s) {
        using Size = decltype(text.size());
        Size pos = 0;
        const Size size = text.size();
        const auto nextWord = [&](Text& word) {
            while (pos < size && IsXmlSpace(text[pos])) {
                ++pos;
            }
            const Size start = pos;
            while (pos < size && !IsXmlSpace(text[pos])) {
                ++pos;
            }
            word = Part(text, start, pos - start);
            return word.size() != 0;
        };
        const auto wholeNumber = [](Text word, double limit, double& value) {
            if (word.size() <= 15) {
                std::int64_t v = 0;
                bool digits = true;
                for (const auto c : word) {
                    const int digit = DigitOf(c);
                    if (digit < 0) {
                        digits = false;
                        break;
                    }
                    v = v * 10 + digit;
                }
                if (digits) {
                    value = static_cast<double>(v);
                    return value <= limit;
                }
            }
            bool ok = false;
            value = ToDouble(word, ok);
            return ok && value >= 0 && value <= limit && value == std::floor(value);
        };
        std::int64_t channel = 0;
        Text word;
        while (nextWord(word)) {
            double v = 0;
            if (!wholeNumber(word, std::numeric_limits<std::int32_t>::max(), v)) {
                throw Error(QStringLiteral("'%1' is not a count").arg(Shown(word)));
            }
            if (countedZeroes && v == 0) {
                // A zero is followed by the number of zero channels it stands for.
                Text number;
                double n = 0;
                if (!nextWord(number)) {
                    throw Error(QStringLiteral("a counted zero without its number"));
                }
                if (!wholeNumber(number, 1e9, n)) {
                    throw Error(
                        QStringLiteral("'%1' is not a number of zeroes").arg(Shown(number)));
                }
                const auto zeroes = static_cast<std::int64_t>(n);
                const std::int64_t stored =
                    std::clamp<std::int64_t>(MaxChannels - channel, 0, zeroes);
                for (std::int64_t z = 0; z < stored; ++z) {
                    StoreCount(s, channel++, 0);
                }
                DropChannels(s, zeroes - stored);
                channel += zeroes - stored;
                continue;
            }
            StoreCount(s, channel++, static_cast<std::int32_t>(v));
        }
    }

    static bool IsXmlSpace(QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
               c == QLatin1Char('\r');
    }
    static bool IsXmlSpace(char c) { return IsXmlSpaceByte(c); }

    static int DigitOf(QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - '0' : -1;
    }
    static int DigitOf(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

    static QStringView Part(QStringView text, qsizetype from, qsizetype n) {
        return text.sliced(from, n);
    }
    static std::string_view Part(std::string_view text, std::size_t from, std::size_t n) {
        return text.substr(from, n);
    }

    static double ToDouble(QStringView word, bool& ok) { return word.toDouble(&ok); }
    static double ToDouble(std::string_view word, bool& ok) {
        return QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size())).toDouble(&ok);
    }

    // A word as an error message shows it.
    static QString Shown(QStringView word) { return word.left(40).toString(); }
    static QString Shown(std::string_view word) {
        const std::string_view shown = word.substr(0, 40);
        return QString::fromLatin1(shown.data(), static_cast<qsizetype>(shown.size()));
    }

    // Text of a ChannelData element of digits and blanks only, directly
    // followed by an end tag: its bytes, and the position (in UTF-16 units
    // of a UTF-8 file) where the reader stands after the start tag.
    struct TPlainCounts {
        std::size_t Begin = 0;
        std::size_t End = 0;
        qint64 Offset = 0;
    };

    // Thrown when the reader comes to the plain counts otherwise than
    // expected; the file is then read as it is.
    struct TPlainCountsMissed {};

    // The first ChannelData start tag (with or without a prefix) whose text
    // is plain counts of some length; none when the first one has other text.
    static std::optional<TPlainCounts> FindPlainChannelData(std::string_view bytes) {
        constexpr std::string_view name = "ChannelData";
        constexpr std::size_t worthwhile = 256;
        for (std::size_t at = bytes.find(name); at != std::string_view::npos;
             at = bytes.find(name, at + 1)) {
            std::size_t open = at;
            if (open > 0 && bytes[open - 1] == ':') {
                --open;
                while (open > 0 && bytes[open - 1] != '<' && !IsXmlSpaceByte(bytes[open - 1]) &&
                       bytes[open - 1] != '>') {
                    --open;
                }
            }
            const std::size_t after = at + name.size();
            if (open == 0 || bytes[open - 1] != '<' || after >= bytes.size() ||
                (bytes[after] != '>' && !IsXmlSpaceByte(bytes[after]))) {
                continue;
            }
            const std::size_t close = bytes.find('>', after);
            if (close == std::string_view::npos || bytes[close - 1] == '/') {
                continue;
            }
            std::size_t end = close + 1;
            while (end < bytes.size() &&
                   ((bytes[end] >= '0' && bytes[end] <= '9') || IsXmlSpaceByte(bytes[end]))) {
                ++end;
            }
            if (end + 1 >= bytes.size() || bytes[end] != '<' || bytes[end + 1] != '/' ||
                end - (close + 1) < worthwhile) {
                return std::nullopt;
            }
            // The reader does not count a byte order mark.
            qint64 units = 0;
            for (std::size_t i = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0; i <= close; ++i) {
                const auto b = static_cast<unsigned char>(bytes[i]);
                units += (b < 0x80 || b > 0xBF ? 1 : 0) + (b >= 0xF0 ? 1 : 0);
            }
            return TPlainCounts{close + 1, end, units};
        }
        return std::nullopt;
    }

    // The file with the plain counts cut down to their line ends.
    QByteArray WithoutPlainCounts(const TPlainCounts& plain) const {
        QByteArray cooked;
        cooked.reserve(static_cast<qsizetype>(Bytes.size() - (plain.End - plain.Begin)) + 64);
        cooked.append(Bytes.data(), static_cast<qsizetype>(plain.Begin));
        for (std::size_t i = plain.Begin; i < plain.End; ++i) {
            if (Bytes[i] == '\n' || Bytes[i] == '\r') {
                cooked.append(Bytes[i]);
            }
        }
        cooked.append(Bytes.data() + plain.End, static_cast<qsizetype>(Bytes.size() - plain.End));
        return cooked;
    }

    // The counts of the ChannelData element whose start the reader has read.
    void ReadChannelData(bool countedZeroes, TCalSpectrum& s) {
        if (Plain && !PlainRead && Xml.characterOffset() == Plain->Offset) {
            Xml.readElementText();
            if (Xml.hasError() || !Xml.isEndElement()) {
                throw TPlainCountsMissed();
            }
            PlainRead = true;
            const std::string_view counts = Bytes.substr(Plain->Begin, Plain->End - Plain->Begin);
            ReadChannels(counts, countedZeroes, s);
            return;
        }
        const QString text = Xml.readElementText();
        ReadChannels(QStringView(text), countedZeroes, s);
    }

    static bool IsXmlSpaceByte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    std::string_view Bytes;
    QXmlStreamReader Xml;
    QString Name;
    bool Complete;
    std::optional<TPlainCounts> Plain;
    bool PlainRead = false;
};

bool LooksLikeN42(std::string_view firstLine) {
    const std::string_view t =
        Trimmed(firstLine.substr(firstLine.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0));
    return t.substr(0, 5) == "<?xml" || t.substr(0, 18) == "<RadInstrumentData";
}

} // namespace

std::string MeasurementStartText(std::string_view text) {
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:\\.\\d{1,9})?"
                       "(?:Z|[+-](\\d{2}):(\\d{2}))?$"));
    const std::string_view trimmed = Trimmed(text);
    if (trimmed.size() > 40) {
        return {};
    }
    const QRegularExpressionMatch m = form.match(AnsiToText(trimmed));
    if (!m.hasMatch()) {
        return {};
    }
    const auto field = [&m](int n) { return m.captured(n).toInt(); };
    const bool exists = QDate(field(1), field(2), field(3)).isValid() && field(4) < 24 &&
                        field(5) < 60 && field(6) < 60 && field(7) <= 14 && field(8) < 60;
    return exists ? std::string(trimmed) : std::string();
}

std::string DescriptionWithStart(std::string_view description, std::string_view start) {
    std::string suffix;
    // A description that already names this start (a file this program
    // wrote from an imported sample) keeps its one mention.
    if (!start.empty() && MeasurementStartOfComment(description) != start) {
        suffix = (description.empty() ? "started " : ", started ") + std::string(start);
    }
    const std::size_t room =
        suffix.size() < MaxCommentLength ? MaxCommentLength - suffix.size() : 0;
    return std::string(description.substr(0, room)) + suffix;
}

std::string MeasurementStartOfComment(std::string_view comment) {
    constexpr std::string_view marker = "started ";
    const std::size_t at = comment.rfind(marker);
    if (at == std::string_view::npos) {
        return {};
    }
    const std::string_view rest = comment.substr(at + marker.size());
    return MeasurementStartText(rest.substr(0, rest.find_first_of(" ,;")));
}

bool IsExchangeLayout(TTextLayout layout) {
    return layout == TTextLayout::Spe || layout == TTextLayout::Csv || layout == TTextLayout::N42;
}

bool IsAllZero(const TFileCalibration& calibration) {
    return std::all_of(calibration.begin(), calibration.end(), [](double c) { return c == 0; });
}

QString TextLayoutName(TTextLayout layout) {
    switch (layout) {
    case TTextLayout::Zema:
        return QStringLiteral("ZEMA");
    case TTextLayout::Vintrava:
        return QStringLiteral("Vintrava");
    case TTextLayout::Heliomat:
        return QStringLiteral("HELIOMAT7xx");
    case TTextLayout::Spe:
        return QStringLiteral("SPE");
    case TTextLayout::Csv:
        return QStringLiteral("CSV");
    case TTextLayout::N42:
        return QStringLiteral("N42");
    case TTextLayout::Unrecognised:
        break;
    }
    return {};
}

TTextLayout DecodeSpectrumText(std::string_view bytes, const QString& name, char decimalSeparator,
                               TCalSpectrum& spectrum, TFileCalibration& calibration,
                               bool complete) {
    TTextDecoder in(bytes, name, decimalSeparator, complete);
    TCalSpectrum s = spectrum;
    TFileCalibration cal = calibration;
    TTextLayout layout = TTextLayout::Unrecognised;
    std::string_view examined = in.NextOrEmpty();
    if (examined.substr(0, 4) == "ZEMA") {
        layout = TTextLayout::Zema;
        ReadZema(in, s, cal);
    } else {
        bool vintrava = false;
        if (examined == "[INFO]") {
            // Line 2 names the family after its first tab.
            examined = in.NextOrEmpty();
            vintrava = ValueOf(examined).substr(0, VintravaTag.size()) == VintravaTag;
        }
        if (vintrava) {
            layout = TTextLayout::Vintrava;
            ReadVintrava(in, s);
        } else if (examined.substr(0, 3) == "ADR") {
            layout = TTextLayout::Heliomat;
            ReadHeliomat(in, s, cal);
        } else if (LooksLikeN42(examined)) {
            layout = TTextLayout::N42;
            TN42Reader(bytes, name, complete).Read(s, cal);
        } else if (IsSpeKey(examined)) {
            layout = TTextLayout::Spe;
            ReadSpe(in, examined, s, cal);
        } else if (const std::optional<TCsvShape> shape = CsvShapeOf(bytes)) {
            layout = TTextLayout::Csv;
            TCsvReader(bytes, name, complete, *shape).Read(s, cal);
        } else {
            return TTextLayout::Unrecognised;
        }
    }
    spectrum = s;
    calibration = cal;
    return layout;
}

TTextLayout ReadSpectrumTextFile(const QString& path, char decimalSeparator, TCalSpectrum& spectrum,
                                 TFileCalibration& calibration) {
    // Directories, devices and pipes are not spectrum text files.
    if (!QFileInfo(path).isFile()) {
        return TTextLayout::Unrecognised;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return TTextLayout::Unrecognised;
    }
    QByteArray bytes = file.read(MaxSpectrumTextBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        return TTextLayout::Unrecognised;
    }
    file.close();
    const bool complete = bytes.size() <= MaxSpectrumTextBytes;
    if (!complete) {
        bytes.truncate(MaxSpectrumTextBytes);
    }
    return DecodeSpectrumText(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
        QDir::toNativeSeparators(path), decimalSeparator, spectrum, calibration, complete);
}

TFileDialogOptions SpectrumTextOpenDialog() {
    return {QStringLiteral("All spectrum text files (*.*)|*.*"), {}, {}};
}

TFileDialogOptions SpaSaveDialog() {
    return {QStringLiteral("Spectrum text file (*.SPA)|*.SPA"), QStringLiteral(".SPA"), {}};
}

QByteArray SpaFileText(const TSampleFile& sample, std::optional<std::int64_t> firstEnergy,
                       std::optional<std::int64_t> lastEnergy, char decimalSeparator) {
    const TSampleParameter p = sample.Sample.Parameter;
    const std::uint16_t size = sample.Sample.Spectrum.Size;
    std::string text;
    text.reserve(200 + 16 * static_cast<std::size_t>(size) + MaxCommentLength);
    const auto line = [&text](std::string_view a, const std::string& b = {}) {
        text.append(a);
        text.append(b);
        text.append("\r\n");
    };
    line("ADR\tWEIGHT:", FormatGeneral(static_cast<double>(p.Weight), decimalSeparator));
    line("GROUP\tVOLUME:", FormatGeneral(static_cast<double>(p.Volume), decimalSeparator));
    line("TYPE\t", std::to_string(p.SampleType));
    line("NUMBER\t", std::to_string(p.SerialNumber));
    line("START\t0");
    line("SAVE\t", std::to_string(p.SampleInterval));
    line("E_min\t", std::to_string(firstEnergy.value_or(0)));
    line("E_max\t", lastEnergy ? std::to_string(*lastEnergy) : std::string());
    line("SAMPLE\t", std::to_string(p.SampleID));
    line("SIZE\t", std::to_string(size));
    line("");
    line("CHANNEL\tCOUNTS");
    const int channels = std::min<int>(size, MaxChannels);
    for (int i = 0; i < channels; ++i) {
        const float count = sample.Sample.Spectrum.Channel[i];
        text.append(std::to_string(i + 1));
        text.push_back('\t');
        text.append(std::to_string(Round(count)));
        text.append("\r\n");
    }
    line("");
    const std::uint8_t length = sample.Comment[0];
    text.append("INFO\t");
    text.append(reinterpret_cast<const char*>(sample.Comment + 1), length);
    text.append("\r\n");
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

bool WriteSpaFile(const QString& path, const QByteArray& text, QString& error) {
    return WriteFileAtomically(path, text, error, QStringLiteral("spectrum text file"));
}
