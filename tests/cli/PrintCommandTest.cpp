// zkcli print, run as a process: the PDF's text, a series into a folder, the
// label with the analysed results, the sheet, the refusals, and a standard
// error free of Qt's notes.
#include "SampleFixtures.h"
#include "analysis/AnalysisRun.h"
#include "cli/CliSupport.h"
#include "core/NumberFormat.h"
#include "core/SampleFiles.h"
#include "core/UserSettings.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Starts from the GaussianPeakSample(1024, 500) sample with a weight of 0.5 kg. It adds two named
// peaks and the comment "Garden soil", which both the protocol and the label must show.
TSampleFile PeakSample() {
    TSampleFile s = GaussianPeakSample(1024, 500);
    s.Sample.Parameter.Weight = 0.5f;
    s.Sample.Parameter.SerialNumber = 77;
    AddPeak(s, "Cs137", 500, 85.1f, 10);
    AddPeak(s, "K40", 800, 10.7f);
    TextToComment(s, "Garden soil");
    return s;
}

struct TRun {
    int ExitCode;
    QString Out, Err;
};

// Each test gets its own temporary folder, with soil.vtb written into it before the test body
// runs.
class PrintCommandTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString SamplePath;

    void SetUp() override {
        QString error;
        SamplePath = Dir.filePath("soil.vtb");
        ASSERT_TRUE(WriteSampleFile(SamplePath, PeakSample(), error));
    }

    TRun Run(const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(Dir.path()); // no settings file there
        // The user's settings (the laboratory) in the test's own folder.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // XDG_CONFIG_HOME points into the folder, so the user's real settings cannot change the
        // output, and a test can write settings that the child process will read.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Dir.filePath("config"));
        p.setProcessEnvironment(env);
        p.start(ZKCLI_PATH, args);
        EXPECT_TRUE(p.waitForFinished(60000));
        // Both streams are decoded as UTF-8 after the process ends. A timeout is only reported,
        // and the run still returns what was captured.
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // Gets the PDF's text from pdftotext, written to standard output ("-"), with -layout keeping
    // the physical layout of the page. Returns an empty string when pdftotext cannot run.
    static QString PdfText(const QString& path) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-layout"), path, QStringLiteral("-")});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

TEST_F(PrintCommandTest, ProtocolAndLabelStateTheAnalysedResults) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    TAnalysisState state;
    state.MeasuredSample = PeakSample();
    // The expected statements come from analysing the same sample in this process, and both peaks
    // must be found first.
    const TAnalysisRun run = AnalyseSample(state, {}, TUncertaintySettings{});
    ASSERT_EQ(run.Peaks.size(), 2u);
    for (const bool label : {false, true}) {
        const QString pdf = Dir.filePath(label ? "label.pdf" : "protocol.pdf");
        // A fixed --time makes the printed time predictable, and it is checked as 09:30:15.
        QStringList args{"print", SamplePath, "-o", pdf, "--time", "2026-12-10T09:30:15"};
        if (label)
            args << "--label";
        const TRun r = Run(args);
        ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
        const QString text = PdfText(pdf);
        EXPECT_TRUE(text.contains("Garden soil")) << text.toStdString();
        // The heading appears on the protocol and not on the label.
        EXPECT_EQ(text.contains("SAMPLE DESCRIPTION"), !label);
        EXPECT_TRUE(text.contains("09:30:15")) << text.toStdString();
        EXPECT_TRUE(text.contains(", File: soil.vtb")) << text.toStdString();
        for (const TPeakReport& p : run.Peaks) {
            // No --decimal-point is passed, so zkcli uses the locale's separator, and
            // LocaleDecimalSeparator() here gives the same one. The label form of the statement is
            // used for the label.
            const QString statement =
                FormatActivityStatement(TUncertaintySettings{}, label, p.Result,
                                        LocaleDecimalSeparator()); // zkcli's
            EXPECT_TRUE(text.contains(statement)) << statement.toStdString();
        }
        EXPECT_TRUE(text.contains("Cs137 (500 keV)"));
    }
}

// The laboratory's lines from --laboratory and --operator, each otherwise as
// the program's "Laboratory" settings keep them.
TEST_F(PrintCommandTest, LaboratoryFromTheOptionsOrAsKept) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const struct {
        const char* Name;
        QStringList Options;
        QStringList Shown, NotShown;
    } cases[] = {
        {"nothing kept", {}, {"Operator:", "Signature:"}, {"Kept Lab", "Given Lab"}},
        {"as kept", {}, {"Kept Lab, Kept Street 1", "Operator: Kept Operator"}, {"Given Lab"}},
        {"both given",
         {"--laboratory", "Given Lab", "--laboratory", "Given Street 2", "--operator", "Given Op"},
         {"Given Lab, Given Street 2", "Operator: Given Op"},
         {"Kept Lab", "Kept Operator"}},
        {"operator kept",
         {"--laboratory", "Given Lab"},
         {"Given Lab", "Operator: Kept Operator"},
         {"Kept Lab", "Kept Street"}},
    };
    for (const auto& c : cases) {
        // Cases run in order, and the settings are written only here, into the same folder the
        // child gets as XDG_CONFIG_HOME. They then stay for the later cases, which is why those
        // expect the kept lines to be replaced or still shown.
        if (QString(c.Name) == "as kept") {
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Dir.filePath("config"));
            QString error;
            ASSERT_TRUE(TUserSettings().SetLaboratory(
                {"Kept Lab", {"Kept Street 1"}, "Kept Operator"}, error));
        }
        const QString pdf = Dir.filePath("lab.pdf");
        // Each case overwrites the same lab.pdf.
        const TRun r = Run(QStringList{"print", SamplePath, "-o", pdf} + c.Options);
        ASSERT_EQ(r.ExitCode, 0) << c.Name << ": " << r.Err.toStdString();
        const QString text = PdfText(pdf);
        for (const QString& shown : c.Shown)
            EXPECT_TRUE(text.contains(shown)) << c.Name << ": " << shown.toStdString();
        for (const QString& absent : c.NotShown)
            EXPECT_FALSE(text.contains(absent)) << c.Name << ": " << absent.toStdString();
    }
}

// The protocol goes onto A4 and the label onto a label sheet unless --page
// names another (the MediaBox is in points, 72 to the inch).
TEST_F(PrintCommandTest, SheetFollowsTheFormUnlessAPageIsNamed) {
    // A4 is 595 x 842 points, and the default label sheet of 288 x 144 is 4 x 2 inches. 62 x 29 mm
    // gives 62 / 25.4 x 72 = 175.7 -> 176 and 29 / 25.4 x 72 = 82.2 -> 82. With --decimal-point
    // ",", 101,6 x 50,8 mm is 4 x 2 inches again.
    const struct {
        QStringList Options;
        const char* MediaBox;
    } cases[] = {
        {{}, "/MediaBox [0 0 595.000000 842.000000]"},
        {{"--label"}, "/MediaBox [0 0 288.000000 144.000000]"},
        {{"--label", "--page", "a4"}, "/MediaBox [0 0 595.000000 842.000000]"},
        {{"--label", "--page", "62x29mm"}, "/MediaBox [0 0 176.000000 82.000000]"},
        {{"--page", "101,6x50,8mm", "--decimal-point", ","},
         "/MediaBox [0 0 288.000000 144.000000]"},
    };
    for (const auto& c : cases) {
        const QString pdf = Dir.filePath("sheet.pdf");
        const TRun r = Run(QStringList{"print", SamplePath, "-o", pdf} + c.Options);
        ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().contains(c.MediaBox)) << c.Options.join(' ').toStdString();
    }
}

// An ordinary run says nothing on standard error, even without a session's
// runtime folder or a platform chosen.
TEST_F(PrintCommandTest, OrdinaryRunsLeaveStandardErrorEmpty) {
    // The example uncertainty settings are given explicitly, since the runs start in the temporary
    // folder.
    const QString settings = QStringLiteral(ZK_EXAMPLES_DIR "/UncertaintySettings.usf");
    for (const QStringList& args :
         {QStringList{"print", SamplePath, "-o", Dir.filePath("p.pdf"), "--uncertainties",
                      settings},
          QStringList{"print", SamplePath, "--label", "-o", Dir.filePath("l.pdf"),
                      "--uncertainties", settings},
          QStringList{"analyse", SamplePath, "--uncertainties", settings}}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removing these lets Qt fall back to its defaults and emit its own notes, which zkcli
        // must keep off standard error.
        for (const char* name : {"XDG_RUNTIME_DIR", "QT_QPA_PLATFORM", "QT_LOGGING_RULES"})
            env.remove(QString::fromLatin1(name));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(Dir.path());
        p.start(ZKCLI_PATH, args);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << args.join(' ').toStdString();
        EXPECT_EQ(p.readAllStandardError().toStdString(), "") << args.join(' ').toStdString();
        EXPECT_FALSE(p.readAllStandardOutput().isEmpty());
    }
}

// Only warning, debug and info messages count as noise here, and only in Qt's categories or, for
// "default", Qt's runtime-folder note. Critical and fatal messages stay, and "qtx" shows that a
// category merely beginning with qt is not one of Qt's.
TEST(QtNoise, QtsOwnNotesGoAndErrorsStay) {
    const QString runtime =
        QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-x'");
    EXPECT_TRUE(IsQtNoise(QtWarningMsg, "default", runtime));
    EXPECT_TRUE(IsQtNoise(QtWarningMsg, "qt.qpa.fonts", "Populating font family aliases"));
    EXPECT_TRUE(IsQtNoise(QtDebugMsg, "qt.text.font.db", "Adding font"));
    EXPECT_TRUE(IsQtNoise(QtInfoMsg, "qt.qpa.plugin", "loaded"));
    EXPECT_FALSE(IsQtNoise(QtCriticalMsg, "qt.qpa.plugin", "Could not load the platform plugin"));
    EXPECT_FALSE(IsQtNoise(QtFatalMsg, "default", "no platform plugin could be initialized"));
    EXPECT_FALSE(IsQtNoise(QtCriticalMsg, "default", runtime));
    EXPECT_FALSE(IsQtNoise(QtWarningMsg, "default", "QFile::open: file not found"));
    EXPECT_FALSE(IsQtNoise(QtWarningMsg, "zk.print", "a warning of the program's own"));
    EXPECT_FALSE(IsQtNoise(QtWarningMsg, "qtx", "not one of Qt's categories"));
}

// Two samples printed into an existing folder give one PDF per sample, named by its base name.
// Letter is 612 x 792 points, which is 8.5 x 11 inches.
TEST_F(PrintCommandTest, SeveralSamplesGoIntoAFolderUnderTheirBaseNames) {
    QString error;
    ASSERT_TRUE(WriteSampleFile(Dir.filePath("second.vtb"), PeakSample(), error));
    ASSERT_TRUE(QDir(Dir.path()).mkdir("out"));
    const TRun r = Run({"print", SamplePath, Dir.filePath("second.vtb"), "-o", Dir.filePath("out"),
                        "--title", "Series 7", "--resolution", "150", "--page", "Letter"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_TRUE(QFile::exists(Dir.filePath("out/soil.pdf")));
    EXPECT_TRUE(QFile::exists(Dir.filePath("out/second.pdf")));
    QFile f(Dir.filePath("out/second.pdf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("/MediaBox [0 0 612.000000 792.000000]"));
}

// Describes one refused run: the arguments with placeholders, the expected exit code, and the text
// standard error must contain, with DIR replaced there as well.
struct TRefusal {
    const char* Name;
    QStringList Args; // SAMPLE stands for the sample file, DIR for the folder
    int ExitCode;
    const char* Says;
};

void PrintTo(const TRefusal& c, std::ostream* os) {
    *os << c.Name;
}

class PrintCommandRefusal : public PrintCommandTest,
                            public ::testing::WithParamInterface<TRefusal> {};

TEST_P(PrintCommandRefusal, ExitsWithTheCodeAndSaysWhy) {
    QStringList args{"print"};
    for (const QString& a : GetParam().Args)
        args << (a == "SAMPLE" ? SamplePath : QString(a).replace("DIR", Dir.path()));
    const TRun r = Run(args);
    EXPECT_EQ(r.ExitCode, GetParam().ExitCode) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains(QString(GetParam().Says).replace("DIR", Dir.path())))
        << r.Err.toStdString();
    // No PDF may be left in the folder after a refusal.
    EXPECT_EQ(QDir(Dir.path()).entryList({"*.pdf"}, QDir::Files).size(), 0);
}

// Usage errors exit 64, output problems exit 6 and an unreadable sample exits 66. 62x4mm fails
// because 4 mm is below the 5 to 1000 mm range, and two samples need a folder rather than a file.
INSTANTIATE_TEST_SUITE_P(
    , PrintCommandRefusal,
    ::testing::Values(
        TRefusal{"NoOutput", {"SAMPLE"}, 64, "-o names the PDF file"},
        TRefusal{"NoSample", {"-o", "DIR/p.pdf"}, 64, "no sample file given"},
        TRefusal{"BadTime", {"SAMPLE", "-o", "DIR/p.pdf", "--time", "10.12.2026"}, 64, "--time"},
        TRefusal{"BadPage", {"SAMPLE", "-o", "DIR/p.pdf", "--page", "A5"}, 64, "--page"},
        TRefusal{"PageWithoutUnit",
                 {"SAMPLE", "--label", "-o", "DIR/p.pdf", "--page", "62x29"},
                 64,
                 "not 62x29"},
        TRefusal{"PageTooSmall",
                 {"SAMPLE", "--label", "-o", "DIR/p.pdf", "--page", "62x4mm"},
                 64,
                 "5 to 1000 mm"},
        TRefusal{"BadResolution",
                 {"SAMPLE", "-o", "DIR/p.pdf", "--resolution", "0"},
                 64,
                 "--resolution"},
        TRefusal{"MissingFolder", {"SAMPLE", "-o", "DIR/none/p.pdf"}, 6, "DIR/none/p.pdf"},
        TRefusal{"SeveralIntoAFile", {"SAMPLE", "SAMPLE", "-o", "DIR/p.pdf"}, 6, "not a folder"},
        TRefusal{"MissingSample", {"DIR/gone.vtb", "-o", "DIR/p.pdf"}, 66, "gone.vtb"}),
    [](const auto& info) { return info.param.Name; });

} // namespace
