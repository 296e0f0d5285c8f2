// Vintrava spectrum files: "[INFO]", a line naming the family, and 256
// counts one per line after "[CHANNELDATA]". Read only.
#include "core/formats/FormatSupport.h"
#include "core/formats/SpectrumFormats.h"

namespace {

using namespace FormatSupport;

constexpr std::string_view VintravaTag = "Vintrava";
constexpr std::string_view ChannelDataLine = "[CHANNELDATA]";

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

bool TryReadVintrava(TFormatInput& input, TCalSpectrum& s, TFileCalibration&) {
    // Line 2 names the family after its first tab.
    if (!input.AfterInfo || ValueOf(input.Examined).substr(0, VintravaTag.size()) != VintravaTag) {
        return false;
    }
    ReadVintrava(input.In, s);
    return true;
}

} // namespace

extern const TSpectrumFormat VintravaFormat{
    .Layout = TTextLayout::Vintrava,
    .Name = "Vintrava",
    .Export = std::nullopt,
    .ExportName = "",
    .DialogFilter = "",
    .TryRead = TryReadVintrava,
    .Write = nullptr,
    .ToolCaption = QT_TRANSLATE_NOOP("TCalibrationToolForm", "Calibration - Vintrava"),
    // Its 256 channels are drawn five pixels wide.
    .ToolZoom = [](const TCalSpectrum&) -> std::optional<double> { return 5.0; },
};
