// Conversion of a spectrum file into another format: what the converted
// file reads back as is what the source read as, the real time included
// wherever the source had one.
#include "core/formats/SpectrumConversion.h"
#include "core/SampleFiles.h"
#include "core/SpectrumExportFiles.h"
#include "workstation/Workstation.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <optional>
#include <string>
#include <vector>

namespace {

// A measured spectrum beside the repository, or an example sample exported
// in `SourceFormat` first; converted into `Target`.
struct TConversionCase {
    // Becomes the gtest parameter name through the lambda at the instantiation and through
    // PrintTo, so each case in the table needs its own name.
    std::string Name;
    // The test checks only whether this is empty: when it is set, ExampleFile and SourceFormat
    // play no part in the source.
    std::string RealFile;    // in the measured spectra's folder, or empty
    std::string ExampleFile; // in examples/, or empty
    TExportFormat SourceFormat = TExportFormat::Spe;
    TExportFormat Target = TExportFormat::Spe;
};

// Lets gtest show a failing case by its name rather than by its raw bytes.
void PrintTo(const TConversionCase& c, std::ostream* os) {
    *os << c.Name;
}

// Spa breaks out to the return after the switch, so every path returns a string; any value outside
// the listed cases also reads as "Spa".
const char* FormatName(TExportFormat format) {
    switch (format) {
    case TExportFormat::Spe:
        return "Spe";
    case TExportFormat::N42:
        return "N42";
    case TExportFormat::Csv:
        return "Csv";
    case TExportFormat::Spa:
        break;
    }
    return "Spa";
}

// Same pattern as FormatName; only Spa gets an upper-case extension.
const char* Extension(TExportFormat format) {
    switch (format) {
    case TExportFormat::Spe:
        return ".spe";
    case TExportFormat::N42:
        return ".n42";
    case TExportFormat::Csv:
        return ".csv";
    case TExportFormat::Spa:
        break;
    }
    return ".SPA";
}

// Crosses 3 targets with 5 measured files (read as Spe) plus 4 examples exported in 3 formats: 3 ×
// (5 + 12) = 51 cases. Same-format pairs such as Spe to Spe are included; Spa is never a source or
// a target.
std::vector<TConversionCase> ConversionCases() {
    const std::vector<TExportFormat> formats{TExportFormat::Spe, TExportFormat::N42,
                                             TExportFormat::Csv};
    const std::vector<std::pair<std::string, std::string>> real{
        {"LeadShield", "background_spectrum.spe"}, {"Loess", "calibration_spectrum.spe"},
        {"Nievenheim", "Nievenheim_DORNIE_1.spe"}, {"Digibase", "digibase_5min_30_1.spe"},
        {"NaiBackground", "nai_detector.spe"},
    };
    const std::vector<std::pair<std::string, std::string>> examples{
        {"Soil1024", "Soil_1024.vtb"},
        {"Soil4096", "Soil_4096.vtb"},
        {"Reference4096", "Reference_4096.vtb"},
        {"Background4096", "Background_4096.vtb"},
    };
    std::vector<TConversionCase> cases;
    for (const TExportFormat target : formats) {
        for (const auto& [name, file] : real) {
            cases.push_back({.Name = name + "SpeTo" + FormatName(target),
                             .RealFile = file,
                             .ExampleFile = {},
                             .SourceFormat = TExportFormat::Spe,
                             .Target = target});
        }
        for (const auto& [name, file] : examples) {
            for (const TExportFormat source : formats) {
                // For example "Soil1024N42ToCsv".
                cases.push_back({.Name = name + FormatName(source) + "To" + FormatName(target),
                                 .RealFile = {},
                                 .ExampleFile = file,
                                 .SourceFormat = source,
                                 .Target = target});
            }
        }
    }
    return cases;
}

TTextSpectrum ReadBack(const QString& path) {
    TTextSpectrum read;
    // Reads with '.' as decimal separator, the same one the export and the conversion write with.
    read.Layout = ReadSpectrumTextFile(path, '.', read.Spectrum, read.Calibration);
    return read;
}

// The energy (keV) of channel `ch` as the file gives it; std::nullopt
// without a calibration.
std::optional<double> EnergyOf(const TTextSpectrum& read, int ch) {
    // A nonzero calibration is a cubic in Horner form, c0 + c1·ch + c2·ch² + c3·ch³; with c = {1,
    // 2, 0, 0}, channel 100 gives 201 keV. Only an all-zero calibration falls back to the
    // per-channel energy boundaries.
    const TFileCalibration& c = read.Calibration;
    if (!IsAllZero(c)) {
        return c[0] + ch * (c[1] + ch * (c[2] + ch * c[3]));
    }
    const std::vector<double>& edges = read.Spectrum.EnergyBoundaries;
    // The cast makes a negative channel fail the bound check instead of indexing.
    if (static_cast<std::size_t>(ch) < edges.size()) {
        return edges[static_cast<std::size_t>(ch)];
    }
    return std::nullopt;
}

// Spe is not among these, so serial numbers are compared only between N42 and Csv files.
bool CarriesSerialNumber(TExportFormat format) {
    return format == TExportFormat::N42 || format == TExportFormat::Csv;
}

class SpectrumConversion : public ::testing::TestWithParam<TConversionCase> {
protected:
    // Each case gets its own fresh directory for the source and converted files.
    QTemporaryDir Dir;
};

TEST_P(SpectrumConversion, ReadsBackAsTheSourceRead) {
    const TConversionCase& c = GetParam();
    ASSERT_TRUE(Dir.isValid());
    QString source;
    std::optional<double> realTime; // as the measured spectrum's description states it
    if (!c.RealFile.empty()) {
#ifndef ZK_REAL_DATA_DIR
        // Without the data folder at build time, the measured-file cases are skipped rather than
        // failed.
        GTEST_SKIP() << "the measured spectra are not in this checkout";
#else
        const QDir real(QStringLiteral(ZK_REAL_DATA_DIR));
        source = real.filePath(QString::fromStdString(c.RealFile));
        // The descriptions are named after the projects; each names its file.
        for (const QString& entry :
             real.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
            // Every description is scanned; if several name the file, the last in name order sets
            // the real time, and if none does, the assertion further down fails.
            QFile f(real.filePath(entry));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
            if (o["original_file"].toString() == QString::fromStdString(c.RealFile)) {
                realTime = o["real_time_s"].toDouble();
            }
        }
#endif
    } else {
        // The example is opened in a session and written in SourceFormat first, so the conversion
        // starts from a file this program exported.
        TWorkstation session;
        const TCommandResult opened = session.OpenSample(
            QDir(QStringLiteral(ZK_EXAMPLES_DIR)).filePath(QString::fromStdString(c.ExampleFile)));
        ASSERT_TRUE(opened.Ok()) << opened.MessageText().toStdString();
        source = Dir.filePath(QStringLiteral("source") + QLatin1String(Extension(c.SourceFormat)));
        const TCommandResult r = session.ExportSpectrumAs(source, '.', c.SourceFormat);
        ASSERT_TRUE(r.Ok()) << r.MessageText().toStdString();
    }
    const QString converted =
        Dir.filePath(QStringLiteral("converted") + QLatin1String(Extension(c.Target)));

    // Conversion must both succeed and stay silent; any message fails the case.
    const TConversionResult result = ConvertSpectrumFile(source, converted, '.', c.Target);
    ASSERT_EQ(result.Status, TConversionStatus::Converted)
        << result.Messages.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(result.Messages.isEmpty()) << result.Messages.join(QLatin1Char(' ')).toStdString();

    const TTextSpectrum a = ReadBack(source);
    const TTextSpectrum b = ReadBack(converted);
    ASSERT_EQ(a.Spectrum.Size, b.Spectrum.Size);
    // Above 500 channels, so the energy checks at channels 500 and Size - 1 address distinct,
    // existing channels.
    ASSERT_GT(b.Spectrum.Size, 500);
    for (int i = 0; i < a.Spectrum.Size; ++i) {
        // ASSERT stops at the first differing channel instead of reporting every one.
        ASSERT_EQ(a.Spectrum.Channels[static_cast<std::size_t>(i)],
                  b.Spectrum.Channels[static_cast<std::size_t>(i)])
            << "channel " << i;
    }
    EXPECT_EQ(a.Spectrum.LiveTime, b.Spectrum.LiveTime);
    EXPECT_EQ(a.Spectrum.RealTime, b.Spectrum.RealTime);
    if (!c.RealFile.empty()) {
        ASSERT_TRUE(realTime) << "no description names " << c.RealFile;
        EXPECT_EQ(b.Spectrum.RealTime, *realTime);
    } else {
        // A sample exported from a session reads back with -1 as its real time.
        EXPECT_EQ(b.Spectrum.RealTime, -1) << "a sample keeps no real time";
    }
    EXPECT_EQ(a.Spectrum.Start, b.Spectrum.Start);
    EXPECT_EQ(a.Spectrum.FileDescription, b.Spectrum.FileDescription);
    // A zero serial number in the source is not compared.
    if (CarriesSerialNumber(c.SourceFormat) && CarriesSerialNumber(c.Target) &&
        a.Spectrum.SerialNumber != 0) {
        EXPECT_EQ(a.Spectrum.SerialNumber, b.Spectrum.SerialNumber);
    }
    for (const int ch : {0, 100, 500, a.Spectrum.Size - 1}) {
        const std::optional<double> before = EnergyOf(a, ch);
        const std::optional<double> after = EnergyOf(b, ch);
        // Both files must agree on whether a channel has an energy at all; 0.001 keV allows for
        // rounding in a text format.
        ASSERT_EQ(before.has_value(), after.has_value()) << "channel " << ch;
        if (before) {
            EXPECT_NEAR(*after, *before, 0.001) << "channel " << ch;
        }
    }
}

// Uses each case's Name as the test name, e.g.
// Table/SpectrumConversion.ReadsBackAsTheSourceRead/LoessSpeToN42.
INSTANTIATE_TEST_SUITE_P(Table, SpectrumConversion, ::testing::ValuesIn(ConversionCases()),
                         [](const auto& info) { return info.param.Name; });

} // namespace
