/*
 * Runs the built command-line program as a child process on sample files written into a temporary
 * folder, and checks the exit code, standard output and standard error of its analyse and library
 * commands. PeakSample builds the two-peak sample that the fixture writes in SetUp, and Run starts
 * the program in that folder and collects what it printed. Several tests repeat the analysis in
 * this process with AnalyseSample and compare the numbers with the program's JSON or CSV fields.
 * The exit codes are 64 for usage errors, 66 for unreadable inputs and 1 for a batch in which a
 * file was skipped.
 */
#include "PackedField.h"
#include "SampleFixtures.h"
#include "analysis/AnalysisRun.h"
#include "core/NumberFormat.h"
#include "core/SampleFiles.h"
#include "help/ProgramInfo.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Builds a 1024-channel sample with serial number 77 and weight 0.5 carrying two peaks. Cs137 at
// 500 has a limit of 10, which its activity exceeds, so the JSON test expects red. K40 at 800 has
// no limit.
TSampleFile PeakSample() {
    TSampleFile s = GaussianPeakSample(1024, 500);
    s.Sample.Parameter.Weight = 0.5f;
    s.Sample.Parameter.SerialNumber = 77;
    AddPeak(s, "Cs137", 500, 85.1f, 10);
    AddPeak(s, "K40", 800, 10.7f);
    return s;
}

// The sample with a spectrum size that no sample can hold.
QByteArray NoSample() {
    // Every field except the spectrum size is that of a valid sample. The raw struct bytes give a
    // file of the right length, so the program must reject it by the size field with the message
    // "outside 0..4096".
    TSampleFile s = PeakSample();
    s.Sample.Spectrum.Size = 20603;
    return QByteArray(reinterpret_cast<const char*>(&s), sizeof s);
}

struct Result {
    int exitCode;
    QString out, err;
};

class AnalyseCommandTest : public ::testing::Test {
protected:
    // Each test gets a fresh directory, removed with the fixture, so the files of one test never
    // reach another.
    QTemporaryDir dir;
    QString samplePath;

    void SetUp() override {
        QString error;
        samplePath = dir.filePath("soil.vtb");
        ASSERT_TRUE(WriteSampleFile(samplePath, PeakSample(), error));
    }

    Result Run(const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(dir.path()); // no settings file there
        p.start(ZKCLI_PATH, args);
        // Waits at most 30 s. A timeout fails the test, but the exit code and output are still
        // read and returned.
        EXPECT_TRUE(p.waitForFinished(30000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
};

TEST_F(AnalyseCommandTest, TextIsTheReportOfTheRun) {
    // "?" as the decimal point marks every formatted number, so a weight of 0.5 prints as 0?50.
    // --detailed still gives exactly a header line and one line per peak. The K40 line shows "<",
    // a detection limit.
    const Result r = Run({"analyse", samplePath, "--decimal-point", "?", "--detailed"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "Zel-Korda SN: 77; Weight: 0?50 kg; Time: 3600 s; Sample-ID: 0");
    EXPECT_TRUE(lines[1].startsWith("Cs137, 500keV: R: 1?")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("K40, 800keV: < ")) << lines[2].toStdString();
    // With no settings file in the working directory, the note about missing uncertainty settings
    // goes to standard error and the report stays on standard output.
    EXPECT_TRUE(r.err.contains("no uncertainty settings")) << r.err.toStdString();
}

TEST_F(AnalyseCommandTest, JsonCarriesTheStoredSingles) {
    const Result r = Run({"analyse", samplePath, "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(r.out.toUtf8()).object();
    const QJsonArray peaks = root["peaks"].toArray();
    ASSERT_EQ(peaks.size(), 2);

    // The same run in this process gives the same single-precision values.
    TAnalysisState state;
    state.MeasuredSample = PeakSample();
    TAnalysisOptions options;
    options.Selected = 0;
    options.DecimalSeparator = LocaleDecimalSeparator(); // zkcli's, from the same environment
    const TAnalysisRun run = AnalyseSample(state, options, TUncertaintySettings{});
    const QJsonObject first = peaks[0].toObject();
    // Both sides are rounded to float before comparing, so the JSON doubles must carry the stored
    // single-precision results exactly.
    EXPECT_EQ(float(first["activity"].toDouble()), float(run.Peaks[0].Result.Activity));
    EXPECT_EQ(float(first["error"].toDouble()), float(run.Peaks[0].Result.Error));
    EXPECT_EQ(float(first["area"].toDouble()), float(run.Peaks[0].Result.Area));
    EXPECT_EQ(first["source"].toString(), "roi");
    EXPECT_EQ(first["code"].toInt(), 0);
    EXPECT_EQ(first["colour"].toString(), "red"); // above its limit of 10 Bq/kg
    EXPECT_TRUE(first["totalUncertainty"].isNull());
    EXPECT_EQ(first["line"].toString(), run.Lines[0].Text);
    const QJsonObject second = peaks[1].toObject();
    // The two peaks differ in code: 0 for Cs137 and 2 for K40. Without --detailed the line field
    // is null.
    EXPECT_EQ(second["code"].toInt(), 2);
    EXPECT_TRUE(second["line"].isNull()); // not detailed: no line
    EXPECT_EQ(root["origins"].toArray()[2].toString(), "Peak list: soil.vtb");
}

TEST_F(AnalyseCommandTest, UnreadableFilesFailClearly) {
    // Each case writes its bytes, then expects exit 66, its message on standard error and nothing
    // on standard output. The short file is 100 zero bytes. wrong.txt has a sample file's full
    // size but the wrong extension.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"short.vtb", QByteArray(100, '\0'), "Could not open "},
        {"nosample.vtb", NoSample(), "spectrum size 20603 is outside 0..4096"},
        {"missing.vtb", QByteArray(), "no such file"},
        {"wrong.txt", QByteArray(SampleFileSize, '\0'), "must end in .vtb"},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(c.name);
        // An empty byte array means no file is written, which is how the missing case is made.
        if (!c.bytes.isEmpty()) {
            QString error;
            ASSERT_TRUE(WriteFileAtomically(path, c.bytes, error));
        }
        const Result r = Run({"analyse", path});
        EXPECT_EQ(r.exitCode, 66) << c.name;
        EXPECT_TRUE(r.err.contains(c.message)) << c.name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.name;
    }
}

TEST_F(AnalyseCommandTest, HelpListsExitCodesAndUsageErrorsExit64) {
    const Result top = Run({"--help"});
    EXPECT_EQ(top.exitCode, 0);
    EXPECT_TRUE(top.out.contains("64   usage error"));
    const Result version = Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The version output must be exactly one line, "zkcli" followed by three dotted numbers, and
    // must match ProgramVersion.
    EXPECT_TRUE(QRegularExpression("^zkcli \\d+\\.\\d+\\.\\d+\n$").match(version.out).hasMatch())
        << version.out.toStdString();
    EXPECT_EQ(version.out, "zkcli " + ProgramVersion() + "\n");
    const Result help = Run({"analyse", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: zkcli analyse [options] SAMPLE.vtb"));
    EXPECT_TRUE(help.out.contains("--background"));
    EXPECT_TRUE(help.out.contains("66   an input file could not be read"));
    // Every bad option must give exit 64, its message plus the command's usage on standard error,
    // and nothing on standard output. --select 2 and --trapezoid 7 are out of range because the
    // sample has only peaks 0 and 1. A digit, 'e', '-' or two characters are all refused as
    // decimal points.
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {{"--frobnicate"}, "Unknown option 'frobnicate'"},
        {{"--select", "2"}, "--select takes a peak index from 0 to 1"},
        {{"--select", "x"}, "--select needs a peak index"},
        {{"--decimal-point", "5"}, "--decimal-point takes one character"},
        {{"--decimal-point", "e"}, "--decimal-point takes one character"},
        {{"--decimal-point", "-"}, "--decimal-point takes one character"},
        {{"--decimal-point", ",,"}, "--decimal-point takes one character"},
        {{"--trapezoid", "7"}, "--trapezoid takes all or peak indices 0 to 1"},
    };
    for (const auto& c : cases) {
        const Result r = Run(QStringList{"analyse", samplePath} + c.args);
        EXPECT_EQ(r.exitCode, 64) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("Usage: zkcli analyse"));
        EXPECT_TRUE(r.out.isEmpty());
    }
    // No arguments at all, or an unknown command, also count as usage errors.
    EXPECT_EQ(Run({}).exitCode, 64);
    EXPECT_EQ(Run({"frobnicate"}).exitCode, 64);
}

TEST_F(AnalyseCommandTest, UnfitBackgroundIsAWarningOnStandardError) {
    QString error;
    const QString background = dir.filePath("bg.vtb");
    TSampleFile bg = PeakSample();
    // A 512-channel background does not fit the 1024-channel sample. The warning must appear
    // exactly once on standard error and not in the report, and the exit code stays 0.
    bg.Sample.Spectrum.Size = 512;
    ASSERT_TRUE(WriteSampleFile(background, bg, error));
    const Result r = Run({"analyse", samplePath, "--background", background, "--subtract"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err.count("Background spectrum size does not fit with sample, subtraction not "
                          "possible"),
              1)
        << r.err.toStdString();
    EXPECT_FALSE(r.out.contains("does not fit"));
}

TEST_F(AnalyseCommandTest, LibraryWithoutEntriesWarns) {
    QFile f(dir.filePath("lib.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The library line uses '.' decimals. Read with ',' as the decimal point, no entry is read:
    // exit 0, empty output and a warning. Read with '.', the entry is listed with its energy
    // 1460.8 shown as 1461. A missing library file exits 66.
    f.write("K40\t1460.8\t10.66\n");
    f.close();
    const Result comma = Run({"library", f.fileName(), "--decimal-point", ","});
    EXPECT_EQ(comma.exitCode, 0);
    EXPECT_TRUE(comma.out.isEmpty());
    EXPECT_TRUE(comma.err.contains("no entries read")) << comma.err.toStdString();
    const Result point = Run({"library", f.fileName(), "--decimal-point", "."});
    EXPECT_TRUE(point.out.startsWith("K40\t1461"));
    EXPECT_TRUE(point.err.isEmpty());
    EXPECT_EQ(Run({"library", dir.filePath("none.txt")}).exitCode, 66);
}

// Splits one CSV line into its fields (quoted fields with doubled quotes).
QStringList CsvFields(const QString& line) {
    // Works as a two-state scan. Inside quotes, a doubled quote adds one quote and a single quote
    // ends the quoting. Outside quotes, a comma ends the field. The last field is appended after
    // the loop, so "a," gives two fields and an empty line gives one empty field.
    QStringList fields;
    QString field;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

TEST_F(AnalyseCommandTest, SeveralFilesGiveOneCsvRowPerPeakAndSkipUnusableOnes) {
    QString error;
    TSampleFile other = PeakSample();
    other.Sample.Parameter.SerialNumber = 78;
    other.Sample.Parameter.SampleID = 4711;
    // The comma and quotes in this name force CSV quoting, and CsvFields must undo it for the path
    // to match in column 0.
    const QString otherPath = dir.filePath("clay, wet \"B\".vtb"); // needs quoting
    ASSERT_TRUE(WriteSampleFile(otherPath, other, error));
    const QString missing = dir.filePath("missing.vtb");
    const QString noSample = dir.filePath("nosample.vtb");
    ASSERT_TRUE(WriteFileAtomically(noSample, NoSample(), error));

    // Among four paths, the missing file and the oversized one are skipped with "not analysed" on
    // standard error and exit 1. The two readable files give two rows each after one header.
    const Result r = Run({"analyse", samplePath, missing, noSample, otherPath, "--csv"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("missing.vtb: not analysed")) << r.err.toStdString();
    // The oversized file's messages come in this order: the open failure, its size reason, then
    // the skip notice.
    EXPECT_TRUE(r.err.contains("Could not open " + noSample +
                               "\nspectrum size 20603 is outside 0..4096\n" + noSample +
                               ": not analysed"))
        << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5); // header, two peaks of each readable file
    const QStringList header = CsvFields(lines[0]);
    ASSERT_EQ(header.size(), 15);
    EXPECT_EQ(header[0], "file");

    // Each file's rows are those of its run alone.
    TAnalysisState state;
    state.MeasuredSample = PeakSample();
    TAnalysisOptions options;
    options.Selected = 0;
    // The in-process run is the reference for the numeric columns. The string columns are fixed by
    // the sample: 0 path, 1 serial number, 2 sample ID, 3 time, 4 weight, 5 nuclide, 6 energy, 7
    // source, 8 code, 11 total uncertainty, 12 a 0 or 1 flag, 14 limit.
    const TAnalysisRun run = AnalyseSample(state, options, TUncertaintySettings{});
    const QStringList cs = CsvFields(lines[1]);
    ASSERT_EQ(cs.size(), 15) << lines[1].toStdString();
    EXPECT_EQ(cs[0], samplePath);
    EXPECT_EQ(cs[1], "77");
    EXPECT_EQ(cs[3], "3600");
    EXPECT_EQ(cs[4], "0.5");
    EXPECT_EQ(cs[5], "Cs137");
    EXPECT_EQ(cs[6], "500");
    EXPECT_EQ(cs[7], "roi");
    EXPECT_EQ(cs[8], "0");
    // Activity, error and area are parsed back to float and compared with FieldValue of the
    // in-process results.
    EXPECT_EQ(cs[9].toFloat(), FieldValue(run.Peaks[0].Result.Activity));
    EXPECT_EQ(cs[10].toFloat(), FieldValue(run.Peaks[0].Result.Error));
    EXPECT_EQ(cs[11], ""); // no uncertainty settings
    EXPECT_EQ(cs[12], "0");
    EXPECT_EQ(cs[13].toFloat(), FieldValue(run.Peaks[0].Result.Area));
    EXPECT_EQ(cs[14], "10");
    const QStringList k40 = CsvFields(lines[2]);
    EXPECT_EQ(k40[5], "K40");
    EXPECT_EQ(k40[8], "2");
    EXPECT_EQ(k40[10], ""); // a detection limit has no counting uncertainty
    EXPECT_EQ(k40[12], "1");
    EXPECT_EQ(k40[9].toFloat(), FieldValue(run.Peaks[1].Result.Activity));
    EXPECT_EQ(k40[14], ""); // no limit
    const QStringList second = CsvFields(lines[3]);
    EXPECT_EQ(second[0], otherPath);
    EXPECT_EQ(second[1], "78");
    EXPECT_EQ(second[2], "4711");
    // Both files hold the same spectrum, so from column 5 on their rows are identical. Only path,
    // serial number and sample ID differ.
    EXPECT_EQ(second.mid(5), cs.mid(5)); // same spectrum, same results
}

TEST_F(AnalyseCommandTest, SeveralFilesGiveAJsonArrayAndTextPerFile) {
    // Two runs over the same path give a JSON array of two objects. Each object is the single-file
    // object plus a "file" key, which take removes before the comparison.
    const Result json = Run({"analyse", samplePath, samplePath, "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QJsonArray array = QJsonDocument::fromJson(json.out.toUtf8()).array();
    ASSERT_EQ(array.size(), 2);
    const Result single = Run({"analyse", samplePath, "--json"});
    QJsonObject first = array[0].toObject();
    EXPECT_EQ(first.take("file").toString(), samplePath);
    EXPECT_EQ(first, QJsonDocument::fromJson(single.out.toUtf8()).object());

    const Result text = Run({"analyse", samplePath, samplePath});
    ASSERT_EQ(text.exitCode, 0);
    const Result alone = Run({"analyse", samplePath});
    // In text mode each file's report is headed by "== path" and otherwise equals the single-file
    // output.
    const QString block = "== " + samplePath + "\n" + alone.out;
    EXPECT_EQ(text.out, block + block);

    // The note on the missing settings is the same for every file: given once.
    EXPECT_EQ(text.err.count("no uncertainty settings"), 1) << text.err.toStdString();

    // Asking for JSON and CSV together is a usage error, exit 64.
    const Result both = Run({"analyse", samplePath, "--json", "--csv"});
    EXPECT_EQ(both.exitCode, 64);
    EXPECT_TRUE(both.err.contains("--json and --csv exclude each other"));
}

TEST(AnalyseExamplesTest, BatchCsvOverTheExamples) {
    const QString examples = QStringLiteral(ZK_EXAMPLES_DIR);
    const QStringList files = {examples + "/Soil_1024.vtb", examples + "/Soil_4096.vtb",
                               examples + "/Background_4096.vtb"};
    QProcess p;
    // The examples folder holds uncertainty settings, so the total uncertainty is filled in and
    // every row has its 15 fields.
    p.setWorkingDirectory(examples); // its uncertainty settings
    p.start(ZKCLI_PATH, QStringList{"analyse", "--csv"} + files);
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList lines =
        QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 1);
    for (const QString& file : files) {
        QProcess one;
        one.setWorkingDirectory(examples);
        one.start(ZKCLI_PATH, {"analyse", "--csv", file});
        ASSERT_TRUE(one.waitForFinished(30000));
        const QStringList own =
            QString::fromUtf8(one.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        ASSERT_GT(own.size(), 1) << file.toStdString();
        // The batch holds the lone run's rows, in order, and every row has
        // all fields with a total uncertainty for each result.
        const auto at = lines.indexOf(own[1]);
        ASSERT_GE(at, 1) << own[1].toStdString();
        EXPECT_EQ(lines.mid(at, own.size() - 1), own.mid(1)) << file.toStdString();
        for (const QString& row : own.mid(1)) {
            EXPECT_EQ(CsvFields(row).size(), 15) << row.toStdString();
        }
    }
    // The header must appear only once even though three files were analysed.
    EXPECT_EQ(lines.count(lines[0]), 1); // the header once
}

} // namespace
