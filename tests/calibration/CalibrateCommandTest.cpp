/*
 * Runs the locate and calibrate-energy commands in process and checks their output against a
 * TCalibrationTool driven the same way. Each test writes its inputs into a temporary directory and
 * runs a command through RunCommand, which captures the exit code and the text written to the
 * output and error streams. The test then compares that text exactly or parses it as JSON.
 * Parameterised tables cover ROIs without a peak, malformed arguments and bad calibration point
 * files, checking the exit code, the message, and that nothing was printed or written.
 */
#include "cli/CalibrateCommand.h"
#include "calibration/CalibrationTool.h"
#include "core/SampleFiles.h"

#include "SampleFixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <ostream>

namespace {

// The captured result of one command run: its exit code and everything it wrote to the output and
// error streams.
struct TRun {
    int ExitCode;
    QString Out, Err;
};

// F is any callable that takes the argument list and two QTextStreams and returns an exit code, so
// RunLocateCommand and RunCalibrateCommand are passed in directly.
template <typename F> TRun RunCommand(F command, const QStringList& args) {
    QString out;
    QString err;
    QTextStream o(&out);
    QTextStream e(&err);
    const int code = command(args, o, e);
    // QTextStream buffers what is written to it, so both streams are flushed before the strings
    // are copied; otherwise out and err could come back missing their last text.
    o.flush();
    e.flush();
    return {code, out, err};
}

// A Vintrava text file: 256 count lines, a peak of sigma 3 at position 100.
QByteArray VintravaText() {
    QByteArray text = "[INFO]\r\nDevice\tVintrava 2\r\nDate\t2026\r\n[CHANNELDATA]\r\n";
    for (int i = 0; i < 256; ++i) {
        // Each count is 20 plus GaussianCounts taken at the centre i + 0.5 of channel i with the
        // arguments 100, 3 and 5000, rounded to an integer; the ROI 85:116 used below spans about
        // five sigma on each side of 100.
        text += QByteArray::number(qRound(20 + GaussianCounts(i + 0.5, 100, 3, 5000))) + "\r\n";
    }
    return text;
}

// Every test gets a fresh temporary directory holding soil.vtb, a 1024-channel sample from
// GaussianPeakSample with 500 as its peak argument, written before the test body runs.
class CalibrateCommandTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString SamplePath;
    TSampleFile Sample{};

    void SetUp() override {
        // A temporary directory that could not be created stops SetUp before any path is built
        // from it.
        ASSERT_TRUE(Dir.isValid());
        Sample = GaussianPeakSample(1024, 500);
        // The lambda gives 0, 5, ..., 45 for channels 0 to 9 and 50 after that; the no-peak ROIs
        // below rely on this ramp and plateau.
        SetChannels(
            Sample, [](int i) { return i < 10 ? 5 * i : 50; }, 20);
        SamplePath = Dir.filePath("soil.vtb");
        QString error;
        // WriteSampleFile reports its failure through error, which is streamed into the assertion
        // message.
        ASSERT_TRUE(WriteSampleFile(SamplePath, Sample, error)) << error.toStdString();
    }

    // Writes raw bytes to a file in the temporary directory and returns its path; EXPECT is used,
    // not ASSERT, because gtest's ASSERT macros cannot be used in a function that returns a value.
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = Dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // The tool as the window holds it after the same ROI.
    TCalibrationTool LocatedTool(int first, int end) const {
        TCalibrationTool tool('?');
        tool.LoadSampleSpectrum(Sample);
        tool.Marker1 = first;
        tool.Marker2 = end;
        // UpdateRoi reads both markers, so it runs after they are set; the resulting tool holds
        // the Position, Sigma and texts that the command output must match.
        tool.UpdateRoi();
        return tool;
    }
};

// --- locate -----------------------------------------------------------------------

TEST_F(CalibrateCommandTest, LocatePrintsTheThreeEdits) {
    // ROI 480:521 brackets the peak at 500, and '?' as the decimal point must appear in the
    // printed numbers, which the last check confirms through SigmaText.
    const TRun r =
        RunCommand(RunLocateCommand, {SamplePath, "--roi", "480:521", "--decimal-point", "?"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    const TCalibrationTool tool = LocatedTool(480, 521);
    EXPECT_NEAR(tool.Position(), 500, 0.01);
    // The text output is three labelled lines whose values come from the tool's own text methods,
    // so the comparison is exact string equality, not numeric closeness.
    EXPECT_EQ(r.Out, "Position (Channel): " + tool.PositionText() + "\nSigma (Channels): " +
                         tool.SigmaText() + "\nFWHM [%]: " + *tool.FwhmText() + "\n");
    EXPECT_TRUE(tool.SigmaText().contains(QLatin1Char('?')));
}

TEST_F(CalibrateCommandTest, LocateJsonReadsBackToTheSameDoubles) {
    // No --decimal-point is given here, and the JSON values are still compared with EXPECT_EQ: the
    // JSON must carry the doubles exactly rather than rounded text.
    const TRun r = RunCommand(RunLocateCommand, {SamplePath, "--roi", "480:521", "--json"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(r.Out.toUtf8()).object();
    const TCalibrationTool tool = LocatedTool(480, 521);
    EXPECT_EQ(o["Position"].toDouble(), tool.Position());
    EXPECT_EQ(o["Mean"].toDouble(), tool.Mean);
    EXPECT_EQ(o["Sigma"].toDouble(), tool.Sigma);
    // The JSON FWHM is Sigma * 235.5 / Position, the same value the text prints under "FWHM [%]",
    // computed in the same order so the doubles compare equal.
    EXPECT_EQ(o["FWHM"].toDouble(), tool.Sigma * 235.5 / tool.Position());
    // RoiSize is the end minus the first channel: 521 - 480 = 41.
    EXPECT_EQ(o["RoiOffset"].toInt(), 480);
    EXPECT_EQ(o["RoiSize"].toInt(), 41);
}

// ROIs whose net counts have no positive channel: the peak view shows no peak,
// so there is no width to state, wherever the ROI starts.
struct NoPeakCase {
    // Name labels each instance through PrintTo and the name generator; Position is both the
    // expected position text and, parsed, the expected JSON double.
    const char* Name;
    const char* Roi;
    const char* Position;
};

// gtest calls this PrintTo when it shows a parameter in failure messages; printing only the name
// keeps them short instead of dumping the struct's bytes.
void PrintTo(const NoPeakCase& c, std::ostream* os) {
    *os << c.Name;
}

class LocateNoPeakTest : public CalibrateCommandTest,
                         public ::testing::WithParamInterface<NoPeakCase> {};

TEST_P(LocateNoPeakTest, HasNoFwhm) {
    const NoPeakCase& c = GetParam();
    const TRun text = RunCommand(RunLocateCommand, {SamplePath, "--roi", c.Roi});
    ASSERT_EQ(text.ExitCode, 0) << text.Err.toStdString();
    // With no peak, sigma prints as 0 and the FWHM line ends right after its label: the relative
    // width is left empty rather than given as 0.
    EXPECT_EQ(text.Out,
              QString("Position (Channel): ") + c.Position + "\nSigma (Channels): 0\nFWHM [%]: \n");
    const TRun json = RunCommand(RunLocateCommand, {SamplePath, "--roi", c.Roi, "--json"});
    ASSERT_EQ(json.ExitCode, 0) << json.Err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(json.Out.toUtf8()).object();
    // The const operator[] of QJsonObject returns an undefined value for a missing key, and isNull
    // is false for that, so this also requires the key to be present with a null value.
    EXPECT_TRUE(o["FWHM"].isNull()) << json.Out.toStdString();
    EXPECT_EQ(o["Position"].toDouble(), QString(c.Position).toDouble());
    EXPECT_EQ(o["Sigma"].toDouble(), 0);
}

// The last argument names each instance after its Name field, so a failure reads, for example,
// Table/LocateNoPeakTest.HasNoFwhm/FlatInTheMiddle.
INSTANTIATE_TEST_SUITE_P(
    Table, LocateNoPeakTest,
    ::testing::Values(
        // Channels 0 to 9 rise linearly: an all-zero net ROI at position 0.
        NoPeakCase{.Name = "LinearAtTheStart", .Roi = "0:10", .Position = "0"},
        // The flat level between the start and the peak: position 30.
        NoPeakCase{.Name = "FlatInTheMiddle", .Roi = "30:40", .Position = "30"},
        // Flat at 50, then a step to 100 in the last channel: every net count
        // lies at or below the baseline.
        NoPeakCase{.Name = "BelowTheBaseline", .Roi = "12:21", .Position = "12"}),
    [](const auto& info) { return info.param.Name; });

TEST_F(CalibrateCommandTest, LocateInATextSpectrum) {
    const QString path = Write("peak.txt", VintravaText());
    const TRun r = RunCommand(RunLocateCommand, {path, "--roi", "85:116", "--json"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(r.Out.toUtf8()).object();
    // The tolerances allow for the counts being rounded to integers in VintravaText.
    EXPECT_NEAR(o["Position"].toDouble(), 100, 0.05);
    EXPECT_NEAR(o["Sigma"].toDouble(), 3, 0.1);
}

struct UsageCase {
    const char* Name;
    QStringList Args; // after the sample path
    int ExitCode;
};

void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.Name;
}

class LocateUsageTest : public CalibrateCommandTest,
                        public ::testing::WithParamInterface<UsageCase> {};

TEST_P(LocateUsageTest, RefusedWithNothingPrinted) {
    const UsageCase& c = GetParam();
    // The sample path always comes first and the case's arguments follow, so only the options
    // vary.
    const TRun r = RunCommand(RunLocateCommand, QStringList{SamplePath} + c.Args);
    EXPECT_EQ(r.ExitCode, c.ExitCode);
    EXPECT_TRUE(r.Out.isEmpty());
    // A refused call must not print any partial output; the reason goes only to the error stream.
    EXPECT_FALSE(r.Err.isEmpty());
}

// Every case expects the usage exit code 64; the empty 5:5 and the reversed 9:5 are refused rather
// than swapped, unlike the mouse markers in the tool tests.
INSTANTIATE_TEST_SUITE_P(
    Table, LocateUsageTest,
    ::testing::Values(UsageCase{.Name = "NoRoi", .Args = {}, .ExitCode = 64},
                      UsageCase{.Name = "EmptyRoi", .Args = {"--roi", "5:5"}, .ExitCode = 64},
                      UsageCase{.Name = "Reversed", .Args = {"--roi", "9:5"}, .ExitCode = 64},
                      UsageCase{.Name = "NegativeFirst", .Args = {"--roi", "-1:5"}, .ExitCode = 64},
                      UsageCase{
                          .Name = "EndBeyondArray", .Args = {"--roi", "0:4098"}, .ExitCode = 64},
                      UsageCase{.Name = "NotNumbers", .Args = {"--roi", "a:b"}, .ExitCode = 64},
                      UsageCase{.Name = "OneNumber", .Args = {"--roi", "7"}, .ExitCode = 64},
                      UsageCase{.Name = "BadSeparator",
                                .Args = {"--roi", "1:9", "--decimal-point", "x"},
                                .ExitCode = 64}),
    [](const auto& info) { return info.param.Name; });

TEST_F(CalibrateCommandTest, LocateRefusesUnreadableFiles) {
    // Twelve bytes that begin with a NUL and a control byte match none of the recognised layouts,
    // giving exit 66 and a message that names the accepted formats.
    const QString junk = Write("junk.txt", QByteArray("\x00\x01 nothing\r\n", 12));
    const TRun unknown = RunCommand(RunLocateCommand, {junk, "--roi", "1:9"});
    EXPECT_EQ(unknown.ExitCode, 66);
    EXPECT_TRUE(unknown.Err.contains(
        "not a spectrum file of the ZEMA, Vintrava, HELIOMAT7xx, SPE, N42 or CSV"))
        << unknown.Err.toStdString();
    // A 100-byte .vtb is refused with the same exit code 66 as a path that does not exist.
    const QString shortSample = Write("short.vtb", QByteArray(100, '\0'));
    EXPECT_EQ(RunCommand(RunLocateCommand, {shortSample, "--roi", "1:9"}).ExitCode, 66);
    EXPECT_EQ(RunCommand(RunLocateCommand, {Dir.filePath("none.vtb"), "--roi", "1:9"}).ExitCode,
              66);
    // Bytes that no sample holds are refused, not located in.
    TSampleFile noSample = Sample;
    // A full-size record whose spectrum size lies outside 0..4096 is refused when it is read, with
    // the path and the reason on separate lines, and nothing is located.
    noSample.Sample.Spectrum.Size = 20603;
    const QString noSamplePath = Write(
        "nosample.vtb", QByteArray(reinterpret_cast<const char*>(&noSample), sizeof noSample));
    const TRun refused = RunCommand(RunLocateCommand, {noSamplePath, "--roi", "1:9"});
    EXPECT_EQ(refused.ExitCode, 66);
    EXPECT_TRUE(refused.Err.contains("Could not open " + noSamplePath +
                                     "\nspectrum size 20603 is outside 0..4096"))
        << refused.Err.toStdString();
    EXPECT_TRUE(refused.Out.isEmpty());
}

// --- calibrate energy ---------------------------------------------------------------

const QByteArray ThreePoints =
    "Am241\t60\t30?5\t2\r\nCs137\t662\t331\t4\r\nK40\t1461\t730?5\t6\r\n";

// The memo printed on the output stream must equal that of a tool given the same three points, and
// the written sample must equal the fixture after the tool's ApplyTo, byte for byte.
TEST_F(CalibrateCommandTest, CalibratePrintsTheMemoAndWritesTheSample) {
    const QString points = Write("points.txt", ThreePoints);
    const QString outPath = Dir.filePath("calibrated.vtb");
    const TRun r = RunCommand(RunCalibrateCommand, {"energy", SamplePath, "--points", points, "-o",
                                                    outPath, "--decimal-point", "?"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();

    TCalibrationTool tool('?');
    tool.LoadSampleSpectrum(Sample);
    // Each point holds its name, energy, position and sigma as text; positions such as "30?5" use
    // '?', matching --decimal-point.
    tool.Points = {
        {"Am241", "60", "30?5", "2"}, {"Cs137", "662", "331", "4"}, {"K40", "1461", "730?5", "6"}};
    tool.RecomputeRegressions();
    EXPECT_EQ(r.Out, tool.Memo.join('\n') + '\n');
    // The first memo line gives the spectrum's ADC settings, 256 channels and 2000 mV, the values
    // that LoadSampleSpectrum sets for a sample.
    EXPECT_EQ(tool.Memo[0], "ADC:256ch; Vref:2000mV;");

    TSampleFile written{};
    QString error;
    ASSERT_TRUE(ReadSampleFile(outPath, written, error)) << error.toStdString();
    TSampleFile expected = Sample;
    tool.ApplyTo(expected);
    // Comparing the bytes of the whole record catches any field that the command changed beyond
    // what ApplyTo changes.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&written), sizeof written),
              QByteArray(reinterpret_cast<const char*>(&expected), sizeof expected));
}

TEST_F(CalibrateCommandTest, CalibrateWithATextSpectrumTakesItsAdc) {
    const QString points = Write("points.txt", ThreePoints);
    const QString spectrum = Write("peak.txt", VintravaText());
    const TRun r =
        RunCommand(RunCalibrateCommand, {"energy", SamplePath, "--points", points, "--spectrum",
                                         spectrum, "--decimal-point", "?"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    const QStringList lines = r.Out.split('\n');
    ASSERT_GE(lines.size(), 2);
    // With --spectrum, the memo header comes from the Vintrava text: 2500 mV rather than the 2000
    // mV of a sample file.
    EXPECT_EQ(lines[0], "ADC:256ch; Vref:2500mV;");
    // The size is the 256 count lines of VintravaText, and the offset is 0.
    EXPECT_EQ(lines[1], "Size:256ch; Offset:0ch;");
}

struct CalibrateFailureCase {
    const char* Name;
    QByteArray Points;
    int ExitCode;
    const char* Err;
};

void PrintTo(const CalibrateFailureCase& c, std::ostream* os) {
    *os << c.Name;
}

class CalibrateFailureTest : public CalibrateCommandTest,
                             public ::testing::WithParamInterface<CalibrateFailureCase> {};

TEST_P(CalibrateFailureTest, MessageExitCodeAndNoOutput) {
    const CalibrateFailureCase& c = GetParam();
    const QString points = Write("points.txt", c.Points);
    const QString outPath = Dir.filePath("calibrated.vtb");
    const TRun r = RunCommand(RunCalibrateCommand, {"energy", SamplePath, "--points", points, "-o",
                                                    outPath, "--decimal-point", "?"});
    EXPECT_EQ(r.ExitCode, c.ExitCode);
    EXPECT_TRUE(r.Out.isEmpty()) << r.Out.toStdString();
    EXPECT_TRUE(r.Err.contains(c.Err)) << r.Err.toStdString();
    // After any failure the output path must not exist, so -o is never created from a failed fit.
    EXPECT_FALSE(QFile::exists(outPath));
}

// SamePosition puts both points at channel 50, which makes the fit matrix singular; NotANumber
// writes '.' while the separator is '?'; ThreeCells already fails while the file is read, so it
// exits with 66 rather than 1.
INSTANTIATE_TEST_SUITE_P(
    Table, CalibrateFailureTest,
    ::testing::Values(
        CalibrateFailureCase{.Name = "OnePoint",
                             .Points = "Cs137\t662\t331\t4\r\n",
                             .ExitCode = 1,
                             .Err = "At least two calibration points are needed"},
        CalibrateFailureCase{.Name = "NoPoints", .Points = "", .ExitCode = 1, .Err = "holds 0"},
        CalibrateFailureCase{.Name = "SamePosition",
                             .Points = "A\t100\t50\t2\nB\t300\t50\t3\n",
                             .ExitCode = 1,
                             .Err = "Error in GaussJordan: matrix is singular"},
        CalibrateFailureCase{.Name = "NotANumber",
                             .Points = "A\t100\t50\t2\nB\t300\t150.5\t3\n",
                             .ExitCode = 1,
                             .Err = "Calibration point 2: Position '150.5' is not a valid number"},
        CalibrateFailureCase{.Name = "ThreeCells",
                             .Points = "A\t100\t50\t2\nB\t300\t150\n",
                             .ExitCode = 66,
                             .Err = "line 2: expected four tab-separated cells"}),
    [](const auto& info) { return info.param.Name; });

// Only the energy kind is accepted; a missing --points or a missing sample path is a usage error
// (64), while a points file that does not exist is unreadable input (66).
TEST_F(CalibrateCommandTest, CalibrateUsageErrors) {
    const QString points = Write("points.txt", ThreePoints);
    EXPECT_EQ(
        RunCommand(RunCalibrateCommand, {"efficiency", SamplePath, "--points", points}).ExitCode,
        64);
    EXPECT_EQ(RunCommand(RunCalibrateCommand, {"energy", SamplePath}).ExitCode, 64);
    EXPECT_EQ(RunCommand(RunCalibrateCommand, {"energy", "--points", points}).ExitCode, 64);
    EXPECT_EQ(RunCommand(RunCalibrateCommand,
                         {"energy", SamplePath, "--points", Dir.filePath("none.txt")})
                  .ExitCode,
              66);
}

} // namespace
