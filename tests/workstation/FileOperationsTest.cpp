// The file operations of the workstation session and the questions of the
// file commands.
#include "SampleFixtures.h"
#include "ScriptedPrompt.h"
#include "SessionFixtures.h"

#include "core/FileDialogs.h"
#include "core/SampleFiles.h"
#include "workstation/Workstation.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

namespace {

// Every field set, every stored channel filled (beyond the 512 in use) and
// bytes after the comment's text, so that a byte-exact round trip shows.
TSampleFile MakeSample() {
    // Starts from a flat 512-channel sample and then fills every stored channel up to MaxChannels
    // with i % 97 + 0.25 (channel 100 gets 3.25), so that bytes beyond the channels in use are not
    // zero and a lost byte shows.
    TSampleFile s = FlatSample(512);
    SetChannels(
        s, [](int i) { return float(i % 97) + 0.25f; }, MaxChannels);
    SetMeasurement(s, 3600, 0.5f);
    s.Sample.Parameter.SerialNumber = 1234;
    SetCalibration(s, {1.5f, 0.5f, 1e-6f, 0}, {0.26f, 0.039f, -9.6e-6f},
                   {-0.00103f, 0.02f, 662, 1});
    AddPeak(s.PeakList, PeakLine("Cs137", 662, 0, 0));
    s.CalibrationType = 1;
    // The fill must come before TextToComment: the text then overwrites only its own start and the
    // 'q' bytes after it stay as the tail that the round trip must keep.
    std::memset(s.Comment, 'q', sizeof s.Comment);
    TextToComment(s, "soil from plot 7");
    return s;
}

// Compares the whole record byte for byte, padding and comment tail included, so it is stricter
// than comparing fields.
bool SameBytes(const TSampleFile& a, const TSampleFile& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A failing ASSERT here returns only from this helper; the calling test goes on and fails at its
// later checks.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Lays out the older short record by hand: 19 parameter bytes, the size at 19, offset 3 at 21,
// then ShortLayoutChannels floats of 1000 + i from 23. With 512 channels they end at 23 + 4 * 512
// = 2071, where the 44 calibration bytes start. The peak list follows at 2115 and the results at
// 2532, and the single byte at 2725 comes back as Valid == 1.
QByteArray ShortLayout(const TSampleFile& s, std::uint16_t size) {
    // Zero-filled, so the record carries no comment text and the opened sample's Comment starts
    // with 0.
    QByteArray b(ShortSampleFileSize, '\0');
    std::memcpy(b.data(), &s.Sample.Parameter, 19);
    std::memcpy(b.data() + 19, &size, 2);
    const std::uint16_t offset = 3;
    std::memcpy(b.data() + 21, &offset, 2);
    for (int i = 0; i < ShortLayoutChannels; ++i) {
        const float v = 1000.0f + float(i);
        std::memcpy(b.data() + 23 + 4 * i, &v, 4);
    }
    std::memcpy(b.data() + 2071, &s.Calibration, 44);
    std::memcpy(b.data() + 2115, &s.PeakList, 417);
    std::memcpy(b.data() + 2532, &s.Results, 193);
    b[2725] = 1;
    return b;
}

// Each test gets its own temporary directory and session; State is bound by reference when the
// fixture is built, which needs Session declared before it.
class FileOperationsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TWorkstation Session;
    const TAnalysisState& State = Session.State();
    QString Path(const char* name) const { return dir.filePath(name); }
};

TEST_F(FileOperationsTest, SaveAndOpenGiveIdenticalBytes) {
    // With nothing opened yet, caption and print title are both the program's own caption.
    EXPECT_EQ(Session.Caption(), ProgramCaption);
    EXPECT_EQ(Session.PrintTitle(), ProgramCaption);
    OpenMeasured(Session, MakeSample(), "start.vtb");
    const TSampleFile saved = State.MeasuredSample;
    // A save writes exactly SampleFileSize bytes, keeps only the file name as origin and returns
    // the full native path as caption.
    const TCommandResult save = Session.SaveSample(Path("a.vtb"));
    ASSERT_TRUE(save.Ok()) << save.MessageText().toStdString();
    EXPECT_EQ(QFileInfo(Path("a.vtb")).size(), SampleFileSize);
    EXPECT_EQ(State.SampleOrigin, "a.vtb");
    EXPECT_EQ(save.Caption, QDir::toNativeSeparators(Path("a.vtb")));

    // A different sample, told apart by channel 0 and comment, so that reopening a.vtb must really
    // replace it.
    TSampleFile other = MakeSample();
    other.Sample.Spectrum.Channel[0] = 4321;
    TextToComment(other, "another sample");
    OpenMeasured(Session, other, "other.vtb");
    // The checks after the open expect both solver results to be invalid.
    KeepValidSolverResults(Session);
    const TCommandResult open = Session.OpenSample(Path("a.vtb"));
    EXPECT_TRUE(open.Ok());
    EXPECT_TRUE(SameBytes(State.MeasuredSample, saved)); // comment tail included
    EXPECT_EQ(open.Comment, "soil from plot 7");
    // Opening a sample also makes its file name the origin of the peak list and of the energy and
    // width calibration.
    EXPECT_EQ(State.PeakListOrigin, "a.vtb");
    EXPECT_EQ(State.EWCalOrigin, "a.vtb");
    EXPECT_EQ(open.Caption, QDir::toNativeSeparators(Path("a.vtb")));
    EXPECT_EQ(Session.Caption(), *open.Caption); // the session keeps what the window shows
    EXPECT_EQ(Session.PrintTitle(), "a.vtb");    // the title every print states
    EXPECT_FALSE(State.DoubletResults.Valid);
    EXPECT_FALSE(State.TrapezoidResults.Valid);
    EXPECT_EQ(open.Refresh, TRefresh::PeakSelection);
    EXPECT_TRUE(open.Messages.isEmpty());
}

// A save that fails keeps caption and origin and says why, naming the file;
// something that is not a regular file is refused, not replaced.
TEST_F(FileOperationsTest, FailedSavesReportAndKeepCaptionAndOrigin) {
    OpenMeasured(Session, MakeSample(), "earlier.vtb");
    // A path whose directory does not exist, and a device that is not a regular file; both saves
    // must fail with one message that names the file.
    for (const QString& path : {Path("missing-dir/c.vtb"), QStringLiteral("/dev/null")}) {
        const TCommandResult r = Session.SaveSample(path);
        EXPECT_FALSE(r.Ok()) << path.toStdString();
        ASSERT_EQ(r.Messages.size(), 1);
        EXPECT_TRUE(r.Messages[0].contains(QFileInfo(path).fileName()))
            << r.MessageText().toStdString();
        EXPECT_FALSE(r.Caption.has_value());
        EXPECT_EQ(State.SampleOrigin, "earlier.vtb");
        // The calibration saves refuse the same paths.
        EXPECT_FALSE(Session.SaveEWCal(path).Ok());
        EXPECT_FALSE(Session.SaveRCal(path).Ok());
    }
    EXPECT_FALSE(QFileInfo::exists(Path("missing-dir/c.vtb")));
    EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/null")).isFile()); // not replaced by a file
}

// The file says 100 channels. Channels 0 to 99 come from it (channel 99 = 1000 + 99 = 1099), while
// channels 100 and 4095 keep the 77 and 88 of the previous sample, although the file holds data
// past 100.
TEST_F(FileOperationsTest, ShortLayoutKeepsLaterChannels) {
    const TSampleFile s = MakeSample();
    TSampleFile before{};
    before.Sample.Spectrum.Channel[100] = 77;
    before.Sample.Spectrum.Channel[4095] = 88;
    OpenMeasured(Session, before, "before.vtb");
    WriteBytes(Path("old.vtb"), ShortLayout(s, 100));
    const TCommandResult r = Session.OpenSample(Path("old.vtb"));
    const TSampleFile& m = State.MeasuredSample;
    EXPECT_EQ(m.Valid, 1);
    EXPECT_EQ(m.Comment[0], 0);
    EXPECT_EQ(m.Sample.Spectrum.Size, 100);
    EXPECT_EQ(m.Sample.Spectrum.Offset, 3);
    EXPECT_EQ(m.Sample.Spectrum.Channel[99], 1099.0f);
    EXPECT_EQ(m.Sample.Spectrum.Channel[100], 77.0f);
    EXPECT_EQ(m.Sample.Spectrum.Channel[4095], 88.0f);
    EXPECT_EQ(m.CalibrationType, 1);
    EXPECT_EQ(m.Sample.Parameter.SerialNumber, 1234);
    EXPECT_EQ(PeakNameToText(m.PeakList.Peak[0]), "Cs137");
    EXPECT_EQ(r.Comment, "");
}

// A file that cannot be read, and one whose record no sample can hold, are
// refused alike: the message names the file and gives the reason on a second
// line, and the sample stays.
TEST_F(FileOperationsTest, FailedReadsKeepThePreviousSample) {
    const TSampleFile s = MakeSample();
    TSampleFile garbage = s;
    // A full-size record whose size field, 20603, lies beyond the 4096 channels a sample holds.
    garbage.Sample.Spectrum.Size = 20603;
    struct Case {
        const char* file;
        QByteArray bytes;
        const char* reason;
    };
    // The first case gives 513 channels to a layout of 512. The next three are files too short for
    // the full 17319 bytes, reported as short reads with the counts they hold.
    const Case cases[] = {
        {"over512.vtb", ShortLayout(s, 513),
         "spectrum size 513 is outside 0..512 (the older layout holds 512 channels)"},
        {"short2741.vtb", QByteArray(2741, '\1'),
         "Read beyond end of file: short2741.vtb holds 2741 of 17319 bytes"},
        {"short2743.vtb", QByteArray(2743, '\1'),
         "Read beyond end of file: short2743.vtb holds 2743 of 17319 bytes"},
        {"almost.vtb", QByteArray(SampleFileSize - 1, '\1'),
         "Read beyond end of file: almost.vtb holds 17318 of 17319 bytes"},
        {"garbage.vtb", QByteArray(reinterpret_cast<const char*>(&garbage), sizeof garbage),
         "spectrum size 20603 is outside 0..4096"},
    };
    // Each case starts again from the same earlier sample, so every failed read is checked against
    // an unchanged state.
    for (const Case& c : cases) {
        OpenMeasured(Session, s, "earlier.vtb");
        WriteBytes(Path(c.file), c.bytes);
        const TCommandResult r = Session.OpenSample(Path(c.file));
        EXPECT_FALSE(r.Ok()) << c.file;
        EXPECT_EQ(r.Messages, QStringList{"Could not open " +
                                          QDir::toNativeSeparators(Path(c.file)) + '\n' + c.reason})
            << c.file;
        EXPECT_TRUE(SameBytes(State.MeasuredSample, s)) << c.file;
        EXPECT_EQ(State.SampleOrigin, "earlier.vtb") << c.file;
        EXPECT_FALSE(r.Comment.has_value()) << c.file;
        // Even a failed open returns the attempted path as caption and asks for a peak-selection
        // refresh.
        EXPECT_EQ(r.Caption, QDir::toNativeSeparators(Path(c.file)));
        EXPECT_EQ(r.Refresh, TRefresh::PeakSelection);
    }
}

// "Open" takes only sample file names (zkcli's older commands take any);
// the background opens beside the measured sample without touching it.
TEST_F(FileOperationsTest, OpenChecksTheNameAndOpenBackgroundKeepsTheMeasuredSample) {
    OpenMeasured(Session, MakeSample(), "measured.vtb");
    const TSampleFile measured = State.MeasuredSample;
    const QString caption = Session.Caption();
    TSampleFile background = MakeSample();
    background.Sample.Spectrum.Channel[1] = 99;
    QString error;
    ASSERT_TRUE(WriteSampleFile(Path("bg.dat"), background, error));
    ASSERT_TRUE(WriteSampleFile(Path("bg.vtb"), background, error));

    // A non-.vtb name gives CommandNotRun with no message and no caption, for the sample and the
    // background alike.
    for (const TCommandResult& r :
         {Session.OpenSample(Path("bg.dat")), Session.OpenBackground(Path("bg.dat"))}) {
        EXPECT_EQ(r.Status, CommandNotRun);
        EXPECT_TRUE(r.Messages.isEmpty());
        EXPECT_FALSE(r.Caption.has_value());
    }
    // The refused background open leaves the background all zero.
    EXPECT_TRUE(SameBytes(State.BackgroundSample, TSampleFile{}));

    // A missing .vtb is a real failure with a message, and the background origin stays unset.
    const TCommandResult missing = Session.OpenBackground(Path("none.vtb"));
    EXPECT_EQ(missing.Status, CommandFailed);
    ASSERT_EQ(missing.Messages.size(), 1);
    EXPECT_TRUE(missing.Messages[0].startsWith("Could not open"));
    EXPECT_TRUE(State.BackgroundOrigin.isEmpty());

    const TCommandResult r = Session.OpenBackground(Path("bg.vtb"));
    EXPECT_TRUE(r.Ok());
    // A background needs only a new analysis, not a new peak selection, and neither the measured
    // sample nor the caption changes.
    EXPECT_EQ(r.Refresh, TRefresh::Analysis);
    EXPECT_TRUE(SameBytes(State.BackgroundSample, background));
    EXPECT_EQ(State.BackgroundOrigin, "bg.vtb");
    EXPECT_TRUE(SameBytes(State.MeasuredSample, measured));
    EXPECT_EQ(State.SampleOrigin, "measured.vtb");
    EXPECT_EQ(Session.Caption(), caption);

    // With TSampleName::Any the same .dat name opens.
    EXPECT_TRUE(Session.OpenSample(Path("bg.dat"), TSampleName::Any).Ok());
    EXPECT_TRUE(SameBytes(State.MeasuredSample, background));
}

// The file is 28 bytes: four energy floats (16) and three width floats (12). Reading it back sets
// CalibrationType to 0, although MakeSample set 1.
TEST_F(FileOperationsTest, EnergyWidthCalibrationRoundTripSetsTypeZero) {
    OpenMeasured(Session, MakeSample());
    const TDetectorCalibration cal = State.MeasuredSample.Calibration;
    ASSERT_TRUE(Session.SaveEWCal(Path("cal.ewcal")).Ok());
    EXPECT_EQ(QFileInfo(Path("cal.ewcal")).size(), EWCalFileSize);

    TSampleFile uncalibrated = MakeSample();
    uncalibrated.Calibration = TDetectorCalibration{};
    OpenMeasured(Session, uncalibrated, "uncalibrated.vtb");
    const TCommandResult r = Session.OpenEWCal(Path("cal.ewcal"));
    const TSampleFile& m = State.MeasuredSample;
    EXPECT_EQ(std::memcmp(&m.Calibration.ECal, &cal.ECal, 16), 0);
    EXPECT_EQ(std::memcmp(&m.Calibration.WCal, &cal.WCal, 12), 0);
    EXPECT_EQ(m.CalibrationType, 0);
    EXPECT_EQ(State.EWCalOrigin, "cal.ewcal");
    EXPECT_EQ(r.Refresh, TRefresh::PeakSelection);
}

TEST_F(FileOperationsTest, EfficiencyOpenRunsAnalysisWithoutRefresh) {
    // The second value, -0.7, is the one checked as B0 after the open.
    TEfficiencyCalibration rcal{0.5f, -0.7f, 200, 0.001f};
    QString error;
    ASSERT_TRUE(WriteRCalFile(Path("e.rcal"), rcal, error));
    const TCommandResult r = Session.OpenRCal(Path("e.rcal"));
    EXPECT_EQ(State.MeasuredSample.Calibration.RCal.B0, -0.7f);
    EXPECT_EQ(State.EfficiencyOrigin, "e.rcal");
    // An efficiency open asks for a new analysis, not a new peak selection.
    EXPECT_EQ(r.Refresh, TRefresh::Analysis);
}

TEST_F(FileOperationsTest, TruncatedCalibrationFilesReportAndChangeNothing) {
    // Cut at every field boundary of both layouts.
    OpenMeasured(Session, MakeSample());
    const TSampleFile before = State.MeasuredSample;
    // Cuts of 0, 4, … 24 bytes, each reported as "holds cut of 28 bytes" with no refresh.
    for (int cut = 0; cut < EWCalFileSize; cut += 4) {
        WriteBytes(Path("t.ewcal"), QByteArray(cut, '\2'));
        const TCommandResult r = Session.OpenEWCal(Path("t.ewcal"));
        ASSERT_EQ(r.Messages.size(), 1) << cut;
        EXPECT_TRUE(r.Messages[0].contains(QString("holds %1 of 28 bytes").arg(cut)));
        EXPECT_EQ(r.Refresh, TRefresh::None);
    }
    for (int cut = 0; cut < RCalFileSize; cut += 4) {
        WriteBytes(Path("t.rcal"), QByteArray(cut, '\2'));
        EXPECT_FALSE(Session.OpenRCal(Path("t.rcal")).Ok());
    }
    const TCommandResult none = Session.OpenRCal(Path("none.rcal"));
    ASSERT_EQ(none.Messages.size(), 1);
    EXPECT_TRUE(none.Messages[0].startsWith("Could not open"));
    EXPECT_TRUE(SameBytes(State.MeasuredSample, before));
    // The origins keep the name OpenMeasured gave, so no truncated file left a trace.
    EXPECT_EQ(State.EWCalOrigin, "soil.vtb");
    EXPECT_EQ(State.EfficiencyOrigin, "soil.vtb");
}

// --- The questions of the file commands --------------------------------------

TEST_F(FileOperationsTest, SaveDialogProposesNameAndAsksBeforeReplacing) {
    // The existing three-byte file: the first answer, no, yields an empty name, and the second,
    // yes, yields the path. new.vtb does not exist, so it is returned without a question, which
    // makes two questions in all.
    WriteBytes(Path("b.vtb"), "old");
    ScriptedPrompt prompt;
    prompt.FileNames = {Path("b.vtb"), Path("b.vtb"), Path("new.vtb")};
    prompt.Confirmations = {false, true};
    EXPECT_EQ(AskSaveName(prompt, SampleSaveDialog()), "");
    EXPECT_EQ(AskSaveName(prompt, SampleSaveDialog()), Path("b.vtb"));
    EXPECT_EQ(AskSaveName(prompt, SampleSaveDialog()), Path("new.vtb")); // nothing to replace
    EXPECT_EQ(prompt.Questions, QStringList({"Save file|File already exists, overwrite?",
                                             "Save file|File already exists, overwrite?"}));
    EXPECT_EQ(prompt.SaveDialogs[0].FileName, "Zel-Korda data");
    EXPECT_EQ(prompt.SaveDialogs[0].DefaultExtension, ".vtb");
    EXPECT_EQ(EWCalSaveDialog().FileName, "Zel-Korda EW_calibration");
    EXPECT_EQ(RCalSaveDialog().FileName, "Zel-Korda R_calibration");
    // AskSaveName only asks; the file keeps its three bytes.
    EXPECT_EQ(QFileInfo(Path("b.vtb")).size(), 3);
}

TEST_F(FileOperationsTest, OpenDialogTakesOnlyTheExactExtension) {
    ScriptedPrompt prompt;
    // X.VTB is refused without a message because the extension must match exactly. An empty answer
    // also yields an empty name.
    prompt.FileNames = {Path("X.VTB"), Path("x.vtb"), QString()};
    EXPECT_EQ(AskOpenName(prompt, SampleFileFilter, ".vtb"), "");
    EXPECT_EQ(AskOpenName(prompt, SampleFileFilter, ".vtb"), Path("x.vtb"));
    EXPECT_EQ(AskOpenName(prompt, SampleFileFilter, ".vtb"), "");
    EXPECT_TRUE(prompt.Messages.isEmpty());
}

} // namespace
