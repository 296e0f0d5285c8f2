// CSV spectrum files: counts alone, or with a channel or energy column (or
// both), with or without a header row, separated by commas, semicolons or
// tabs; our own '#' comment lines carry times, calibration and description.
// Read and written.
#include "core/formats/FormatSupport.h"
#include "core/formats/SpectrumFormats.h"

#include "core/PolynomialFit.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <map>
#include <optional>

namespace {

using namespace FormatSupport;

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
            throw in.Error(
                QCoreApplication::translate("Files", "the live time %1 s is out of range")
                    .arg(live));
        }
        s.LifeTime = static_cast<std::int32_t>(std::lround(live));
        s.LiveTime = live;
    } else if (key == QLatin1String("real time (s)") || key == QLatin1String("real time")) {
        const double real = DotNumber(in, Trimmed(value));
        if (real < 0) {
            throw in.Error(
                QCoreApplication::translate("Files", "the real time %1 s is negative").arg(real));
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
                        QCoreApplication::translate("Files", "more than %1 energy coefficients")
                            .arg(c.size()));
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
        return QCoreApplication::translate("Files", "channel");
    case TCsvColumn::Energy:
        return QCoreApplication::translate("Files", "energy");
    case TCsvColumn::Counts:
        return QCoreApplication::translate("Files", "counts");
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
                        throw in.Error(QCoreApplication::translate("Files", "two columns of %1")
                                           .arg(CsvColumnName(role)));
                    }
                    *column = i;
                }
            }
        }
        if (Columns > 3 && Counts < 0) {
            throw in.Error(QCoreApplication::translate(
                               "Files",
                               "%1 columns; a spectrum has counts; channel or energy, counts; "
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
            throw in.Error(QCoreApplication::translate("Files", "no column of counts"));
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
                             QCoreApplication::translate(
                                 "Files", "the first column may be channel numbers from %1 or "
                                          "energies from %1 keV at 1 keV per channel; a header "
                                          "row naming it \"channel\" or \"energy\" decides")
                                 .arg(from));
        } else if (rising && steady) {
            Energy = FirstColumn;
        } else {
            throw in.ErrorAt(brokenLine,
                             QCoreApplication::translate(
                                 "Files", "the first column is neither channel numbers counting "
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
                    throw in.Error(QCoreApplication::translate(
                                       "Files", "%1 fields where the file has %2 columns")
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
                        throw in.Error(
                            QCoreApplication::translate("Files", "the channel %1 is negative")
                                .arg(static_cast<std::int32_t>(v)));
                    }
                    channel = static_cast<std::int64_t>(v);
                }
                if (Energy >= 0) {
                    const std::string_view text = field(Energy);
                    if (rows == 0) {
                        energyGiven = !text.empty();
                    } else if (text.empty() == energyGiven) {
                        throw in.Error(
                            energyGiven
                                ? QCoreApplication::translate("Files", "the energy is missing")
                                : QCoreApplication::translate("Files", "an energy where the lines "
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
                                QCoreApplication::translate(
                                    "Files", "the energy %1 keV does not rise above the %2 keV "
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

bool TryReadCsv(TFormatInput& input, TCalSpectrum& s, TFileCalibration& cal) {
    const std::optional<TCsvShape> shape = CsvShapeOf(input.Bytes);
    if (!shape) {
        return false;
    }
    TCsvReader(input.Bytes, input.Name, input.Complete, *shape).Read(s, cal);
    return true;
}

// CSV, lines ending in CR LF: comment lines "# live time (s),T", "# real
// time (s),T" (when known), "# start,S" (when known), "# energy (keV) of
// channel,c0,c1,..." (when known, as for $MCA_CAL), "# serial number,N"
// and "# sample ID,N" (when known) and "# description,TEXT" (when not
// empty), then the header and one line per channel (0 on, at most 4096).
// With a calibration the header is "Channel,Energy (keV),Counts" and each
// line the channel, the energy of its lower edge (10 significant digits)
// and the count; without one it is "Channel,Counts" and each line the
// channel and the count, as other programs read a file that has no
// energies. Spreadsheets show the comment lines as rows of their own; our
// reader takes live time, start, calibration and description from them.
QByteArray CsvSpectrumText(const TExchangeSpectrum& x) {
    const int channels = WrittenChannels(x);
    std::string text;
    text.reserve(400 + 14 * static_cast<std::size_t>(channels) + MaxCommentLength);
    const auto line = [&text](const std::string& s) {
        text.append(s);
        text.append("\r\n");
    };
    line("# live time (s)," + Seconds(x.LiveTime));
    if (x.RealTime) {
        line("# real time (s)," + Seconds(*x.RealTime));
    }
    const std::string start = MeasurementStartText(x.Start);
    if (!start.empty()) {
        line("# start," + start);
    }
    if (x.EnergyOfChannel) {
        line("# energy (keV) of channel," + CoefficientList(*x.EnergyOfChannel, ','));
    }
    if (x.SerialNumber) {
        line("# serial number," + std::to_string(*x.SerialNumber));
    }
    if (x.SampleID) {
        line("# sample ID," + std::to_string(*x.SampleID));
    }
    if (const std::string comment = OneLine(x.Description); !comment.empty()) {
        line("# description," + comment);
    }
    // The energy of each channel's lower edge for spreadsheets and other
    // programs; our reader takes the exact coefficients above. Without a
    // calibration there is no energy column: other programs refuse an
    // empty one.
    text.append(x.EnergyOfChannel ? "Channel,Energy (keV),Counts\r\n" : "Channel,Counts\r\n");
    for (int i = 0; i < channels; ++i) {
        text.append(std::to_string(i));
        text.push_back(',');
        if (x.EnergyOfChannel) {
            const TFileCalibration& c = *x.EnergyOfChannel;
            const double ch = i;
            text.append(FormatGeneral(c[0] + ch * (c[1] + ch * (c[2] + ch * c[3])), '.', 10));
            text.push_back(',');
        }
        text.append(std::to_string(x.Counts[static_cast<std::size_t>(i)]));
        text.append("\r\n");
    }
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

extern const TSpectrumFormat CsvFormat{
    .Layout = TTextLayout::Csv,
    .Name = "CSV",
    .Export = TExportFormat::Csv,
    .ExportName = "csv",
    .DialogFilter = QT_TRANSLATE_NOOP("FileDialogs", "CSV spectrum (*.csv)|*.csv"),
    .TryRead = TryReadCsv,
    .Write = [](const TExchangeSpectrum& x, char) { return CsvSpectrumText(x); },
    .Exchange = true,
    .ToolCaption = QT_TRANSLATE_NOOP("TCalibrationToolForm", "Calibration - CSV"),
};
