// ZEMA spectrum files: a header of numbered lines (reference voltage, ADC
// resolution, offset, a millivolt polynomial) and one tab-separated data
// line of counts. Read only.
#include "core/formats/FormatSupport.h"
#include "core/formats/SpectrumFormats.h"

#include "core/Single.h"

#include <QCoreApplication>

#include <cmath>

namespace {

using namespace FormatSupport;

constexpr int ZemaDefaultStartField = 13;
constexpr int ZemaSpectrumFieldsSearched = 29;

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
        // The count columns begin in the field after the one reading "SPECTRUM". For example,
        // "SPECTRUM" in field 5 gives startField 6.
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
            // Skips startField - 1 tabs. For example, 12 tabs are skipped for the default 13. A
            // line with fewer tabs leaves present false, so no counts are read and Size becomes 0.
            for (int k = 1; k < startField && present; ++k) {
                const std::size_t tab = line.find('\t', pos);
                present = tab != std::string_view::npos;
                pos = tab + 1;
            }
            int count = 0;
            // Each field ends at the next tab, and the last one at the end of the line; a trailing
            // tab adds one more field.
            while (present) {
                const std::size_t tab = line.find('\t', pos);
                const std::string_view field = line.substr(
                    pos, tab == std::string_view::npos ? std::string_view::npos : tab - pos);
                // The check comes before the store, so the field after the CalChannels-th count
                // throws instead of writing past Channels.
                if (count == CalChannels) {
                    throw in.Error(QCoreApplication::translate(
                                       "Files", "more than %1 counts, more than a spectrum holds")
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

// Only the file's first line qualifies: it must start with "ZEMA" and must not follow "[INFO]".
// Otherwise nothing beyond that line is read.
bool TryReadZema(TFormatInput& input, TCalSpectrum& s, TFileCalibration& cal) {
    if (input.AfterInfo || input.Examined.substr(0, 4) != "ZEMA") {
        return false;
    }
    ReadZema(input.In, s, cal);
    return true;
}

// The file's polynomial gives millivolts; f converts them to channels.
QString ZemaImportEnergy(const TCalSpectrum& spectrum, const TFileCalibration& c,
                         const QString& name, TEnergyCalibration& ecal) {
    // f is millivolts per channel. For example, 2500 / 1024 gives about 2.441. A coefficient of
    // 2.441 mV per keV then becomes C1 = 1 channel per keV.
    const double f = spectrum.AdcResolution != 0
                         ? spectrum.RefVoltage / static_cast<double>(spectrum.AdcResolution)
                         : 0.0;
    // f is 0 when either value is 0, and not finite when the reference voltage is. The reason is
    // returned and ecal is left unchanged.
    if (f == 0 || !std::isfinite(f)) {
        return QCoreApplication::translate(
                   "TWorkstation", "%1: the ADC resolution (%2) and reference voltage give no "
                                   "millivolts per channel, so the energy calibration cannot be "
                                   "converted to channels")
            .arg(name)
            .arg(spectrum.AdcResolution);
    }
    ecal = {ToSingle(c[0] / f), ToSingle(c[1] / f), ToSingle(c[2] / f), ToSingle(c[3] / f)};
    return {};
}

} // namespace

// The row has no export and no Write, so the format is only read. Setting ImportEnergy gives
// imported samples the default width and efficiency calibrations. No ToolZoom is set, so the zoom
// follows the spectrum's size.
extern const TSpectrumFormat ZemaFormat{
    .Layout = TTextLayout::Zema,
    .Name = "ZEMA",
    .Export = std::nullopt,
    .ExportName = "",
    .DialogFilter = "",
    .TryRead = TryReadZema,
    .Write = nullptr,
    .ImportEnergy = ZemaImportEnergy,
    .ToolCaption = QT_TRANSLATE_NOOP("TCalibrationToolForm", "Calibration - ZEMA"),
};
