// ASCII SPE spectrum files: "$KEY:" sections ($SPEC_ID, $SPEC_REM,
// $DATE_MEA, $MEAS_TIM, $DATA, $ENER_FIT, $MCA_CAL, ...), read and written.
#include "core/formats/FormatSupport.h"
#include "core/formats/SpectrumFormats.h"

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
                    throw in.Error(
                        QCoreApplication::translate("Files", "the live time %1 s is out of range")
                            .arg(live));
                }
                s.LifeTime = static_cast<std::int32_t>(std::lround(live));
                s.LiveTime = live;
                if (words.size() > 1) {
                    const double real = DotNumber(in, words[1]);
                    if (real < 0) {
                        throw in.Error(
                            QCoreApplication::translate("Files", "the real time %1 s is negative")
                                .arg(real));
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
                throw in.Error(QCoreApplication::translate(
                    "Files", "the data range needs a first and a last channel"));
            }
            const std::int32_t first = in.Integer(words[0]);
            const std::int32_t last = in.Integer(words[1]);
            if (first < 0 || last < first) {
                throw in.Error(QCoreApplication::translate(
                                   "Files", "the data range %1 to %2 is not a range of channels")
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

// The wall-clock part of a start "yyyy-MM-ddTHH:mm:ss..." as SPE writes it:
// "MM/dd/yyyy HH:mm:ss".
std::string SpeDate(const std::string& start) {
    return start.substr(5, 2) + '/' + start.substr(8, 2) + '/' + start.substr(0, 4) + ' ' +
           start.substr(11, 8);
}

bool TryReadSpe(TFormatInput& input, TCalSpectrum& s, TFileCalibration& cal) {
    if (!IsSpeKey(input.Examined)) {
        return false;
    }
    ReadSpe(input.In, input.Examined, s, cal);
    return true;
}

// The ASCII SPE file, lines ending in CR LF: $SPEC_ID (the description,
// line breaks as blanks), $SPEC_REM when one of DET# (serial number),
// SAMPLE# (sample ID), WEIGHT and VOLUME is known or the real time is not
// (SpeRealTimeStandIn), $DATE_MEA when the start is known, $MEAS_TIM (live
// and real time, the live time standing in for an unknown real time),
// $DATA (channels 0 on, at most 4096), and when the calibration is known
// $ENER_FIT (its straight line) and $MCA_CAL (all its coefficients up to
// the last one that is not zero, at least two), then $ENDRECORD. A sample
// (ExchangeSpectrumOfSample) names serial number, sample ID, weight and
// volume, and no real time.
QByteArray SpeFileText(const TExchangeSpectrum& x) {
    const int channels = WrittenChannels(x);
    std::string text;
    text.reserve(400 + 12 * static_cast<std::size_t>(channels) + MaxCommentLength);
    const auto line = [&text](const std::string& s) {
        text.append(s);
        text.append("\r\n");
    };
    line("$SPEC_ID:");
    line(OneLine(x.Description));
    if (x.SerialNumber || x.SampleID || x.Weight || x.Volume || !x.RealTime) {
        line("$SPEC_REM:");
    }
    if (x.SerialNumber) {
        line("DET# " + std::to_string(*x.SerialNumber));
    }
    if (x.SampleID) {
        line("SAMPLE# " + std::to_string(*x.SampleID));
    }
    if (x.Weight) {
        line("WEIGHT " + FormatGeneral(*x.Weight, '.'));
    }
    if (x.Volume) {
        line("VOLUME " + FormatGeneral(*x.Volume, '.'));
    }
    if (!x.RealTime) {
        // $MEAS_TIM needs a real time; the live time stands in, and the file
        // says so.
        line(std::string(SpeRealTimeStandIn));
    }
    const std::string start = MeasurementStartText(x.Start);
    if (!start.empty()) {
        line("$DATE_MEA:");
        line(SpeDate(start));
    }
    line("$MEAS_TIM:");
    line(Seconds(x.LiveTime) + ' ' + Seconds(x.RealTime.value_or(x.LiveTime)));
    line("$DATA:");
    line("0 " + std::to_string(channels - 1));
    for (int i = 0; i < channels; ++i) {
        line(std::to_string(x.Counts[static_cast<std::size_t>(i)]));
    }
    if (x.EnergyOfChannel) {
        const TFileCalibration& c = *x.EnergyOfChannel;
        line("$ENER_FIT:");
        line(Coefficient(c[0]) + ' ' + Coefficient(c[1]));
        line("$MCA_CAL:");
        const int used = UsedCoefficients(c);
        line(std::to_string(used));
        line(CoefficientList(c, ' ') + " keV");
    }
    line("$ENDRECORD:");
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

extern const TSpectrumFormat SpeFormat{
    .Layout = TTextLayout::Spe,
    .Name = "SPE",
    .Export = TExportFormat::Spe,
    .ExportName = "spe",
    .DialogFilter = QT_TRANSLATE_NOOP("FileDialogs", "ASCII SPE spectrum (*.spe)|*.spe"),
    .TryRead = TryReadSpe,
    .Write = [](const TExchangeSpectrum& x, char) { return SpeFileText(x); },
    .WrittenName = "ASCII SPE",
    .Exchange = true,
    .ToolCaption = QT_TRANSLATE_NOOP("TCalibrationToolForm", "Calibration - SPE"),
};
