// The automatic calibration's table and JSON, byte for byte as zkcli prints
// them, on the example samples and on the measured spectra beside the
// repository. The expected outputs in data/autocalibration were written by
// `zkcli calibrate auto` run in the sample's folder, so the sample appears
// under its bare file name; a change to the search, the matching or the fits
// that moves any printed digit shows here.
#include "cli/AutoCalibrateCommand.h"
#include "cli/TextFileCommands.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <ostream>
#include <string>

namespace {

struct TGoldenCase {
    std::string Name;      // also the stem of the expected files
    QString File;          // in the examples, or in the measured spectra when Measured
    bool Measured = false; // a spectrum file, imported into an empty sample first
    QString Lines = QStringLiteral("natural"); // --lines; a .txt is the examples' library file
    QString DecimalPoint = QStringLiteral(".");
};

void PrintTo(const TGoldenCase& c, std::ostream* os) {
    *os << c.Name;
}

struct TRun {
    int ExitCode;
    QByteArray Out;
    QString Err;
};

template <typename F> TRun RunCommand(F command, const QStringList& args) {
    QString out;
    QString err;
    QTextStream o(&out);
    QTextStream e(&err);
    const int code = command(args, o, e);
    o.flush();
    e.flush();
    return {code, out.toUtf8(), err};
}

QByteArray ReadExpected(const QString& name) {
    QFile f(QDir(QStringLiteral(ZK_TEST_DATA_DIR "/autocalibration")).filePath(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

class AutoCalibrationGolden : public ::testing::TestWithParam<TGoldenCase> {};

TEST_P(AutoCalibrationGolden, TableAndJsonAreUnchanged) {
    const TGoldenCase& c = GetParam();
    const QDir examples(QStringLiteral(ZK_EXAMPLES_DIR));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sample = dir.filePath(QFileInfo(c.File).completeBaseName() + ".vtb");
    if (c.Measured) {
#ifndef ZK_REAL_DATA_DIR
        GTEST_SKIP() << "the measured spectra (shared/data/real beside the repository) are not "
                        "in this checkout";
#else
        const QString source = QDir(QStringLiteral(ZK_REAL_DATA_DIR)).filePath(c.File);
        const TRun imported =
            RunCommand(RunImportCommand, {"--decimal-point", ".", "-o", sample, source});
        ASSERT_EQ(imported.ExitCode, 0) << imported.Err.toStdString();
#endif
    } else {
        ASSERT_TRUE(QFile::copy(examples.filePath(c.File), sample));
    }
    const QString lines =
        c.Lines.endsWith(QLatin1String(".txt")) ? examples.filePath(c.Lines) : c.Lines;
    const QStringList args{
        "--decimal-point", c.DecimalPoint, "--lines", lines, "-o", dir.filePath("calibrated.vtb")};
    const QByteArray folder = (dir.path() + '/').toUtf8();
    const QString stem = QString::fromStdString(c.Name);

    TRun table = RunCommand(RunCalibrateAutoCommand, args + QStringList{sample});
    table.Out.replace(folder, QByteArray());
    EXPECT_EQ(table.Out.toStdString(), ReadExpected(stem + ".txt").toStdString());

    TRun json = RunCommand(RunCalibrateAutoCommand, args + QStringList{"--json", sample});
    json.Out.replace(folder, QByteArray());
    EXPECT_EQ(json.Out.toStdString(), ReadExpected(stem + ".json").toStdString());
    EXPECT_EQ(json.ExitCode, table.ExitCode);
}

const QString Soil1024 = QStringLiteral("Soil_1024.vtb");
const QString Soil4096 = QStringLiteral("Soil_4096.vtb");
const QString Reference = QStringLiteral("Reference_4096.vtb");
const QString Background = QStringLiteral("Background_4096.vtb");
const QString Library = QStringLiteral("NaI_Library.txt");
const QString Sources = QStringLiteral("sources");
const QString PeakList = QStringLiteral("peaklist");

INSTANTIATE_TEST_SUITE_P(
    Examples, AutoCalibrationGolden,
    ::testing::Values(
        TGoldenCase{.Name = "Background4096Natural", .File = Background},
        // Two lines found: the refusal and its message.
        TGoldenCase{.Name = "Background4096Sources", .File = Background, .Lines = Sources},
        TGoldenCase{.Name = "Background4096PeakList", .File = Background, .Lines = PeakList},
        TGoldenCase{.Name = "Reference4096Natural", .File = Reference},
        TGoldenCase{.Name = "Reference4096Sources", .File = Reference, .Lines = Sources},
        TGoldenCase{.Name = "Reference4096PeakList", .File = Reference, .Lines = PeakList},
        TGoldenCase{.Name = "Reference4096Library", .File = Reference, .Lines = Library},
        TGoldenCase{.Name = "Soil1024Natural", .File = Soil1024},
        TGoldenCase{.Name = "Soil1024Sources", .File = Soil1024, .Lines = Sources},
        TGoldenCase{.Name = "Soil1024PeakList", .File = Soil1024, .Lines = PeakList},
        TGoldenCase{.Name = "Soil1024Library", .File = Soil1024, .Lines = Library},
        TGoldenCase{.Name = "Soil1024NaturalComma", .File = Soil1024, .DecimalPoint = ","},
        TGoldenCase{.Name = "Soil4096Natural", .File = Soil4096},
        TGoldenCase{.Name = "Soil4096Sources", .File = Soil4096, .Lines = Sources},
        TGoldenCase{.Name = "Soil4096PeakList", .File = Soil4096, .Lines = PeakList}),
    [](const auto& info) { return info.param.Name; });

// Three spectra with the file's calibration, two without one (matched by the
// pattern of the strongest peaks).
INSTANTIATE_TEST_SUITE_P(
    Measured, AutoCalibrationGolden,
    ::testing::Values(
        TGoldenCase{
            .Name = "LeadShieldBackground", .File = "background_spectrum.spe", .Measured = true},
        TGoldenCase{.Name = "Loess", .File = "calibration_spectrum.spe", .Measured = true},
        TGoldenCase{.Name = "Nievenheim", .File = "Nievenheim_DORNIE_1.spe", .Measured = true},
        TGoldenCase{.Name = "CsCoNatural", .File = "digibase_5min_30_1.spe", .Measured = true},
        TGoldenCase{.Name = "CsCoSources",
                    .File = "digibase_5min_30_1.spe",
                    .Measured = true,
                    .Lines = Sources},
        TGoldenCase{.Name = "NaiBackground", .File = "nai_detector.spe", .Measured = true}),
    [](const auto& info) { return info.param.Name; });

} // namespace
