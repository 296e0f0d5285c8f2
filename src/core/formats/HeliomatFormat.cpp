// HELIOMAT7xx spectrum files: "ADR" and further numbered header lines
// (energy range, live time, SIZE), then the counts one channel per line,
// in groups of 2 or 4 ADC channels for 2048 and 4096. The SPA files this
// program writes have the same layout (see SpaFormat.cpp).
#include "core/formats/FormatSupport.h"
#include "core/formats/SpectrumFormats.h"

#include "core/Single.h"

#include <QCoreApplication>

namespace {

using namespace FormatSupport;

constexpr int HeliomatFirstDataLine = 14;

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
                throw in.Error(QCoreApplication::translate(
                                   "Files", "SIZE %1 is not a number of channels from 0 to %2")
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

bool TryReadHeliomat(TFormatInput& input, TCalSpectrum& s, TFileCalibration& cal) {
    if (input.Examined.substr(0, 3) != "ADR") {
        return false;
    }
    ReadHeliomat(input.In, s, cal);
    return true;
}

// The file gives the channel of the energy as a straight line (E_min at
// channel 0); the sample's calibration is that line with the square term
// 0.000001 that an imported HELIOMAT7xx spectrum gets.
QString HeliomatImportEnergy(const TCalSpectrum&, const TFileCalibration& c, const QString&,
                             TEnergyCalibration& ecal) {
    ecal = {ToSingle(c[0]), ToSingle(c[1]), 0.000001f, 0};
    return {};
}

// The view is 1024 pixels wide; a file may declare no channels, and the view
// then keeps the zoom rule of small spectra instead of dividing by zero.
std::optional<double> HeliomatToolZoom(const TCalSpectrum& spectrum) {
    if (spectrum.Size > 0) {
        return 1024.0 / spectrum.Size;
    }
    return std::nullopt;
}

} // namespace

extern const TSpectrumFormat HeliomatFormat{
    .Layout = TTextLayout::Heliomat,
    .Name = "HELIOMAT7xx",
    .Export = std::nullopt,
    .ExportName = "",
    .DialogFilter = "",
    .TryRead = TryReadHeliomat,
    .Write = nullptr,
    .ImportEnergy = HeliomatImportEnergy,
    .ToolCaption = QT_TRANSLATE_NOOP("TCalibrationToolForm", "Calibration - HELIOMAT7xx"),
    .ToolZoom = HeliomatToolZoom,
};
