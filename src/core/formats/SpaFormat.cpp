// SPA files: the HELIOMAT7xx layout as this program writes it (header,
// one line per channel, the comment after "INFO"); read by the HELIOMAT7xx
// reader (HeliomatFormat.cpp).
#include "core/formats/FormatSupport.h"
#include "core/formats/SpectrumFormats.h"

#include <QCoreApplication>

#include <memory>

namespace {

using namespace FormatSupport;

// The SPA file of `x`, through a sample record that holds what SPA writes.
// The SPA file of `sample`, lines ending in CR LF: the header, one line per
// channel (at most the 4096 the record holds) with the count rounded half to
// even, an empty line and the comment's bytes. `firstEnergy` and
// `lastEnergy` are the rounded energies (keV) of channel 0 and of channel
// Size - 1; std::nullopt writes "E_min\t0" and an "E_max\t" line that ends
// at the tab. Weight and volume are written in general form with
// `decimalSeparator`.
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

QByteArray SpaTextOf(const TExchangeSpectrum& x, char decimalSeparator) {
    auto sample = std::make_unique<TSampleFile>();
    const int n = static_cast<int>(std::min<std::size_t>(x.Counts.size(), MaxChannels));
    sample->Sample.Spectrum.Size = static_cast<std::uint16_t>(n);
    for (int i = 0; i < n; ++i) {
        sample->Sample.Spectrum.Channel[i] =
            static_cast<float>(x.Counts[static_cast<std::size_t>(i)]);
    }
    TSampleParameter p{};
    p.SampleInterval = static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(Round(x.LiveTime), 0, std::numeric_limits<std::uint32_t>::max()));
    p.SerialNumber = static_cast<std::uint16_t>(x.SerialNumber.value_or(0));
    p.SampleID = static_cast<std::uint16_t>(x.SampleID.value_or(0));
    p.Weight = static_cast<float>(x.Weight.value_or(1.0));
    p.Volume = static_cast<float>(x.Volume.value_or(1.0));
    sample->Sample.Parameter = p;
    TextToComment(*sample, AnsiToText(x.Description));
    std::optional<std::int64_t> first;
    std::optional<std::int64_t> last;
    if (x.EnergyOfChannel && n > 0) {
        const TFileCalibration& c = *x.EnergyOfChannel;
        const double l = n - 1;
        first = Round(c[0]);
        last = Round(c[0] + l * (c[1] + l * (c[2] + l * c[3])));
    } else if (n > 0 && x.EnergyBoundaries.size() >= static_cast<std::size_t>(n)) {
        first = Round(x.EnergyBoundaries.front());
        last = Round(x.EnergyBoundaries[static_cast<std::size_t>(n - 1)]);
    }
    return SpaFileText(*sample, first, last, decimalSeparator);
}

} // namespace

TFileDialogOptions SpaSaveDialog() {
    return {QStringLiteral(QT_TRANSLATE_NOOP("FileDialogs", "Spectrum text file (*.SPA)|*.SPA")),
            QStringLiteral(".SPA"),
            {}};
}

extern const TSpectrumFormat SpaFormat{
    .Layout = TTextLayout::Unrecognised, // read as HELIOMAT7xx
    .Name = "SPA",
    .Export = TExportFormat::Spa,
    .ExportName = "spa",
    .DialogFilter = QT_TRANSLATE_NOOP("FileDialogs", "Spectrum text file (*.SPA)|*.SPA"),
    .TryRead = nullptr,
    .Write = SpaTextOf,
    .WriteSample =
        [](const TSampleFile& sample, const TExportExtras& extras, char decimalSeparator) {
            return SpaFileText(sample, extras.FirstEnergy, extras.LastEnergy, decimalSeparator);
        },
};
