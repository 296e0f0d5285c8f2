// `zkcli convert IN OUT`: the format from OUT's extension or --format, the
// exit codes of usage errors, unusable input and an output that cannot be
// written, and notes on standard error.
#include "core/SpectrumTextFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <ostream>
#include <string>

namespace {

// An SPE file of `channels` channels (count = channel % 7) with live time
// 296 s and real time 300 s.
QByteArray SpeSource(int channels) {
    // The $DATA line gives the first and last channel index, so 1024 channels give "0 1023". The
    // $MEAS_TIM line gives the live time and then the real time, which the test reads back as 296
    // and 300.
    QByteArray text = "$SPEC_ID:\r\nsource\r\n$DATE_MEA:\r\n02/09/2018 10:03:36\r\n"
                      "$MEAS_TIM:\r\n296 300\r\n$DATA:\r\n0 " +
                      QByteArray::number(channels - 1) + "\r\n";
    for (int i = 0; i < channels; ++i) {
        // Counts repeat 0 to 6, so channel 1000 holds 1000 % 7 = 6, which is the value checked
        // after reading back.
        text += QByteArray::number(i % 7) + "\r\n";
    }
    // There are two calibration coefficients, -1.5 and 3.25, and the read-back checks only the
    // second.
    return text + "$MCA_CAL:\r\n2\r\n-1.5 3.25 keV\r\n$ENDRECORD:\r\n";
}

struct TConvertCase {
    std::string Name;
    QStringList Arguments; // "IN" and "OUT.*" stand for files in the test's folder
    int ExitCode = 0;
    // A case that must fail keeps Unrecognised, and the test then checks that no output file
    // exists instead of reading one back.
    TTextLayout Written = TTextLayout::Unrecognised; // Unrecognised: nothing written
    QByteArray Error = {};                           // part of standard error
};

void PrintTo(const TConvertCase& c, std::ostream* os) {
    *os << c.Name;
}

class ConvertCommand : public ::testing::TestWithParam<TConvertCase> {};

// Each case gets a fresh folder holding a valid IN and a GARBAGE file, runs zkcli as a separate
// process, and checks the exit code and standard error before reading any output back.
TEST_P(ConvertCommand, ExitsAndWritesAsExpected) {
    const TConvertCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile in(dir.filePath("IN"));
    ASSERT_TRUE(in.open(QIODevice::WriteOnly));
    // DroppedChannelsAreANote writes 4100 channels and the read-back expects 4096, so the surplus
    // is dropped while the run still exits 0 with a note on standard error.
    in.write(SpeSource(c.Name == "DroppedChannelsAreANote" ? 4100 : 1024));
    in.close();
    QFile garbage(dir.filePath("GARBAGE"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a spectrum\r\n");
    garbage.close();

    QStringList args{"convert"};
    QString output;
    for (const QString& a : c.Arguments) {
        // Only these placeholders become paths in the folder, and options such as --format pass
        // through with their values as typed. MISSING is never created, and OUT/none/out.spe
        // points into a subfolder that does not exist.
        const bool file = a == "IN" || a == "GARBAGE" || a == "MISSING" || a.startsWith("OUT");
        args << (file ? dir.filePath(a) : a);
        // The output path stays empty when no OUT argument is given, as in OutputMissing.
        if (a.startsWith("OUT")) {
            output = dir.filePath(a);
        }
    }
    QProcess p;
    p.start(ZKCLI_PATH, args);
    ASSERT_TRUE(p.waitForFinished(30000));
    const QByteArray err = p.readAllStandardError();
    EXPECT_EQ(p.exitCode(), c.ExitCode) << err.toStdString();
    EXPECT_TRUE(err.contains(c.Error)) << err.toStdString();
    if (c.Written == TTextLayout::Unrecognised) {
        EXPECT_TRUE(output.isEmpty() || !QFile::exists(output));
        return;
    }
    TCalSpectrum read;
    TFileCalibration cal{};
    // The layout detected on reading must equal the expected one, which shows the format came from
    // the extension or --format. OUT.CSV in upper case still gives Csv.
    ASSERT_EQ(ReadSpectrumTextFile(output, '.', read, cal), c.Written);
    EXPECT_EQ(read.Size, c.Name == "DroppedChannelsAreANote" ? 4096 : 1024);
    EXPECT_EQ(read.Channels[1000], 1000 % 7);
    EXPECT_EQ(read.LiveTime, 296);
    EXPECT_EQ(read.RealTime, 300);
    // The source date 02/09/2018 must come back as 2018-02-09, so the SPE date is read month
    // first.
    EXPECT_EQ(read.Start, "2018-02-09T10:03:36");
    EXPECT_EQ(cal[1], 3.25);
}

// Usage errors exit 64 and unusable input exits 66. OUT.txt without --format is refused here
// because .txt names no format. The last lambda names each case by its Name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertCommand,
    ::testing::Values(TConvertCase{.Name = "N42ByExtension",
                                   .Arguments = {"IN", "OUT.n42"},
                                   .Written = TTextLayout::N42},
                      TConvertCase{.Name = "CsvByExtensionUpper",
                                   .Arguments = {"IN", "OUT.CSV"},
                                   .Written = TTextLayout::Csv},
                      TConvertCase{.Name = "FormatOverridesExtension",
                                   .Arguments = {"IN", "OUT.txt", "--format", "spe"},
                                   .Written = TTextLayout::Spe},
                      TConvertCase{.Name = "DroppedChannelsAreANote",
                                   .Arguments = {"IN", "OUT.n42"},
                                   .Written = TTextLayout::N42,
                                   .Error = "note: "},
                      TConvertCase{.Name = "ExtensionNamingNoFormat",
                                   .Arguments = {"IN", "OUT.txt"},
                                   .ExitCode = 64,
                                   .Error = "give --format"},
                      TConvertCase{.Name = "UnknownFormat",
                                   .Arguments = {"IN", "OUT.spe", "--format", "xml"},
                                   .ExitCode = 64,
                                   .Error = "unknown format \"xml\""},
                      TConvertCase{.Name = "OutputMissing", .Arguments = {"IN"}, .ExitCode = 64},
                      TConvertCase{.Name = "InputMissing",
                                   .Arguments = {"MISSING", "OUT.spe"},
                                   .ExitCode = 66,
                                   .Error = "cannot be read"},
                      TConvertCase{.Name = "InputNoSpectrum",
                                   .Arguments = {"GARBAGE", "OUT.spe"},
                                   .ExitCode = 66,
                                   .Error = "not a ZEMA"},
                      TConvertCase{.Name = "OutputNotWritable",
                                   .Arguments = {"IN", "OUT/none/out.spe"},
                                   .ExitCode = 1}),
    [](const auto& info) { return info.param.Name; });

} // namespace
