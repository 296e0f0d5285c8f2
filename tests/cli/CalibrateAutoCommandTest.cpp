// zkcli calibrate auto: a detector's series recalibrated into a folder, the
// JSON of a run, the refusal and the usage errors.
#include "SampleFixtures.h"
#include "core/SampleFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

// Samples are only read from the examples folder; every output goes to a temporary directory.
const QDir Examples(QStringLiteral(ZK_EXAMPLES_DIR));

struct TRun {
    int ExitCode = -1;
    QString Out, Err;
};

// Each run gets "calibrate auto" prepended and "--decimal-point ." appended, so printed numbers
// use '.' whatever the locale. The wait is up to 60 s.
TRun RunZkcli(const QStringList& args) {
    QProcess p;
    p.start(ZKCLI_PATH,
            QStringList{"calibrate", "auto"} + args + QStringList{"--decimal-point", "."});
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Calibrating two example samples into a new folder with --json gives one object per input. Each
// object carries four ECal and three WCal coefficients and nine lines, with K-40 at index 6 used
// for the energy fit.
TEST(CalibrateAutoCommand, SeriesIntoAFolderWithJson) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath("calibrated");
    const TRun r = RunZkcli({Examples.filePath("Soil_1024.vtb"), Examples.filePath("Soil_4096.vtb"),
                             "-o", out, "--json"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    const QJsonArray runs = QJsonDocument::fromJson(r.Out.toUtf8()).array();
    ASSERT_EQ(runs.size(), 2);
    for (const QJsonValue v : runs) {
        const QJsonObject o = v.toObject();
        EXPECT_TRUE(o["ok"].toBool());
        EXPECT_EQ(o["ECal"].toArray().size(), 4);
        EXPECT_EQ(o["WCal"].toArray().size(), 3);
        EXPECT_GT(o["resolutionPercent"].toDouble(), 5);
        const QJsonArray lines = o["lines"].toArray();
        ASSERT_EQ(lines.size(), 9); // the natural set
        const QJsonObject k40 = lines[6].toObject();
        EXPECT_EQ(k40["name"].toString(), "K-40");
        EXPECT_TRUE(k40["usedForEnergy"].toBool());
        EXPECT_TRUE(k40["channel"].isDouble());
        EXPECT_TRUE(k40["residual"].isDouble());

        // The written sample carries the printed coefficients and nothing
        // else new.
        const QString name = QFileInfo(o["sample"].toString()).fileName();
        auto written = std::make_unique<TSampleFile>();
        auto original = std::make_unique<TSampleFile>();
        QString error;
        ASSERT_TRUE(ReadSampleFile(QDir(out).filePath(name), *written, error))
            << error.toStdString();
        ASSERT_TRUE(ReadSampleFile(Examples.filePath(name), *original, error));
        const TEnergyCalibration e = written->Calibration.ECal;
        EXPECT_FLOAT_EQ(e.C1, static_cast<float>(o["ECal"].toArray()[1].toDouble()));
        EXPECT_EQ(written->CalibrationType, 0);
        // After the new ECal and WCal are copied into the original, a byte comparison of the whole
        // struct shows that no other field changed.
        original->Calibration.ECal = written->Calibration.ECal;
        original->Calibration.WCal = written->Calibration.WCal;
        EXPECT_EQ(std::memcmp(original.get(), written.get(), sizeof(TSampleFile)), 0);
    }
}

TEST(CalibrateAutoCommand, RefusesWithoutWritingOrPrintsTheTable) {
    QTemporaryDir dir;
    // A spectrum without peaks: refused, nothing written.
    TSampleFile flat = FlatSample(1024, 50);
    SetMeasurement(flat, 3600, 1);
    QString error;
    ASSERT_TRUE(WriteSampleFile(dir.filePath("flat.vtb"), flat, error));
    const TRun r =
        RunZkcli({dir.filePath("flat.vtb"), "--lines", "sources", "-o", dir.filePath("one.vtb")});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_FALSE(QFile::exists(dir.filePath("one.vtb")));
    EXPECT_TRUE(r.Err.contains("Not calibrated: fewer than three lines found. Lines found: none."))
        << r.Err.toStdString();
    for (const char* line : {"Am-241", "Cs-137", "Co-60", "K-40"}) {
        EXPECT_TRUE(r.Out.contains(line)) << line;
    }

    // A successful run on Soil_1024 prints the line table with its headings and the Tl-208 line at
    // 2614.5, followed by the coefficients, the RMS of the residuals and the resolution.
    const TRun ok = RunZkcli({Examples.filePath("Soil_1024.vtb"), "-o", dir.filePath("one.vtb")});
    ASSERT_EQ(ok.ExitCode, 0) << ok.Err.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("one.vtb")));
    for (const char* text :
         {"Line", "Residual (keV)", "Width measured", "Tl-208", "2614.5",
          "C0 = ", "W0 = ", "RMS of the energy residuals: ", "Resolution at 662 keV: "}) {
        EXPECT_TRUE(ok.Out.contains(text)) << text;
    }
}

// Name becomes the test's suffix through the lambda passed to INSTANTIATE_TEST_SUITE_P.
struct TUsageCase {
    std::string Name;
    QStringList Args;
    int ExitCode;
    QString Message;
};

// ctest lists the case by its name.
void PrintTo(const TUsageCase& c, std::ostream* os) {
    *os << c.Name;
}

class CalibrateAutoUsage : public ::testing::TestWithParam<TUsageCase> {};

// Each case checks its exit code and looks for its message as a substring of standard error.
TEST_P(CalibrateAutoUsage, ExitsWithItsCode) {
    const TRun r = RunZkcli(GetParam().Args);
    EXPECT_EQ(r.ExitCode, GetParam().ExitCode);
    EXPECT_TRUE(r.Err.contains(GetParam().Message)) << r.Err.toStdString();
}

// A missing -o or a missing sample argument is a usage error, 64. A nonexistent sample or line
// library exits 66 with the file's name in the message.
INSTANTIATE_TEST_SUITE_P(
    Errors, CalibrateAutoUsage,
    ::testing::Values(
        TUsageCase{"NoOutput", {Examples.filePath("Soil_1024.vtb")}, 64, "-o OUT is required"},
        TUsageCase{"NoSample", {"-o", "x.vtb"}, 64, "no sample file given"},
        TUsageCase{"MissingSample", {"/nonexistent/none.vtb", "-o", "x.vtb"}, 66, "none.vtb"},
        TUsageCase{
            "MissingLibrary",
            {Examples.filePath("Soil_1024.vtb"), "--lines", "/nonexistent/lib.txt", "-o", "x.vtb"},
            66,
            "lib.txt"}),
    [](const auto& info) { return info.param.Name; });

} // namespace
