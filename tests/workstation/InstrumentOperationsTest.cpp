// The instrument operations of the workstation session against the
// simulated instrument in the same process.
#include "InstrumentFixtures.h"
#include "ScriptedPrompt.h"
#include "SessionFixtures.h"

#include "core/SampleFiles.h"
#include "instrument/SpecConfig.h"
#include "workstation/Workstation.h"
#include "zksim/SimPort.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <ostream>

namespace {

// Tests each instrument operation of TWorkstation against a simulator running in the same process.
// They check the codes sent, the status and messages returned, and what the session state keeps
// afterwards. TBench links a session to a TSimulator and counts the BusyChanged calls; the
// TSimMemory it is given decides what the instrument stores and how it is configured. Faults added
// to the simulator make a given code fail, so tests can show that partial reads leave the state
// untouched. Sim.Codes() lists the codes sent, separated by spaces. The global TQtEnvironment is
// registered while statics are initialised, before any test runs.
[[maybe_unused]] auto* const QtEnvironment =
    ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

const QString Port = QStringLiteral("COM1");
// Messages are compared as whole strings, so these texts must match the session's exactly.
const QString NoPort = QStringLiteral("Com port not available! Port selected? Cable connected?");
const QString TimeOut = QStringLiteral("Time out! Port selected? Cable connected?");
const QString CommunicationFailed =
    QStringLiteral("Communication failed! Port selected? Cable connected?");

// Records each progress call as text: "show", "received/total file" and "hide", so a whole
// sequence can be compared as one list.
class TRecordingProgress : public TDownloadProgress {
public:
    QStringList Events;
    void Show() override { Events << QStringLiteral("show"); }
    void ShowProgress(int received, int total, const QString& fileName) override {
        Events << QStringLiteral("%1/%2 %3").arg(received).arg(total).arg(fileName);
    }
    void Hide() override { Events << QStringLiteral("hide"); }
};

// A session on a simulator that records the busy indication.
struct TBench {
    // The memory is taken by value, so changing a TSimMemory after a bench is built no longer
    // reaches the simulator.
    explicit TBench(TSimMemory memory = TSimMemory{})
        : Sim(std::move(memory)), Session(Sim.Link()) {
        // The lambda captures this, so a copied TBench would still update the original's Busy and
        // BusyCalls.
        Session.BusyChanged = [this](bool busy) {
            Busy = busy;
            ++BusyCalls;
        };
    }
    // Sim must stay declared before Session, because Session is constructed from Sim.Link().
    TSimulator Sim;
    TWorkstation Session;
    bool Busy = false;
    int BusyCalls = 0;
};

// --- Without a port ---------------------------------------------------------

struct TNoPortCase {
    const char* Name;
    // The operation to run; it returns that operation's result.
    std::function<TCommandResult(TWorkstation&)> Run;
    // The last message expected: the read operations report NoPort, the transmit operations
    // CommunicationFailed.
    QString Message;
};

void PrintTo(const TNoPortCase& c, std::ostream* os) {
    *os << c.Name;
}

class NoPortTest : public ::testing::TestWithParam<TNoPortCase> {};

TEST_P(NoPortTest, ReportsItsMessageAndChangesNothing) {
    TBench bench;
    // A held simulator cannot be opened, so every operation must fail before it sends any code.
    bench.Sim.SetHeld(true);
    OpenMeasured(bench.Session, *MakeTestSample(8, 1));
    const TSampleFile before = bench.Session.State().MeasuredSample;
    const TCommandResult r = GetParam().Run(bench.Session);
    EXPECT_EQ(r.Status, TCommandStatus::PortNotAvailable);
    EXPECT_EQ(r.Messages.last(), GetParam().Message);
    EXPECT_EQ(bench.Sim.Codes(), "");
    EXPECT_FALSE(bench.Busy);
    // Busy is still switched on and then off, exactly twice, even though the port never opens.
    EXPECT_EQ(bench.BusyCalls, 2);
    EXPECT_EQ(std::memcmp(&before, &bench.Session.State().MeasuredSample, sizeof before), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, NoPortTest,
    ::testing::Values(
        TNoPortCase{"ReadSample", [](TWorkstation& w) { return w.ReadCurrentSample(Port); },
                    NoPort},
        TNoPortCase{"ReadBackground", [](TWorkstation& w) { return w.ReadBackgroundSample(Port); },
                    NoPort},
        TNoPortCase{"ReadMemory",
                    [](TWorkstation& w) {
                        // The progress object lives only for this call; DownloadMemory never gets
                        // past opening the port.
                        TRecordingProgress p;
                        return w.DownloadMemory(Port, QDir::temp().filePath("zk-noport.vtb"), p);
                    },
                    NoPort},
        TNoPortCase{"ClearMemory", [](TWorkstation& w) { return w.ClearMemory(Port); }, NoPort},
        TNoPortCase{"ResetSampleID", [](TWorkstation& w) { return w.ResetSampleID(Port); }, NoPort},
        TNoPortCase{"Configuration",
                    [](TWorkstation& w) {
                        TSpecConfig config{};
                        TPeakList list{};
                        return w.ReadSpecConfiguration(Port, config, list);
                    },
                    NoPort},
        TNoPortCase{"About", [](TWorkstation& w) { return w.ReadInstrumentInfo(Port); }, NoPort},
        TNoPortCase{"SendPeakList", [](TWorkstation& w) { return w.TransmitPeakList(Port); },
                    CommunicationFailed},
        TNoPortCase{"SendCalibration", [](TWorkstation& w) { return w.TransmitCalibration(Port); },
                    CommunicationFailed},
        TNoPortCase{"SendEfficiency", [](TWorkstation& w) { return w.TransmitEfficiency(Port); },
                    CommunicationFailed}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(NoPortTest, AnEmptyPortNameOpensNothing) {
    TBench bench;
    const TCommandResult r = bench.Session.ReadInstrumentInfo(QString());
    EXPECT_EQ(r.Status, TCommandStatus::PortNotAvailable);
    // An empty port name is refused before the simulator is even opened.
    EXPECT_EQ(bench.Sim.Openings(), 0);
}

// --- Reading the current sample ---------------------------------------------

class ReadSampleTest : public ::testing::Test {
protected:
    // Tests set Memory before Start, because TBench copies it.
    TSimMemory Memory;
    std::unique_ptr<TBench> Bench;

    void Start(const QStringList& faults = {}) {
        Bench = std::make_unique<TBench>(Memory);
        for (const QString& fault : faults) {
            ASSERT_TRUE(Bench->Sim.AddFault(fault));
        }
        TSampleFile measured = *MakeTestSample(8, 1);
        // CalibrationType 1 and a comment, so the read can be seen to reset one and keep the
        // other.
        measured.CalibrationType = 1;
        TextToComment(measured, QStringLiteral("my comment"));
        OpenMeasured(Bench->Session, measured);
        OpenBackgroundSample(Bench->Session, TSampleFile{}, QStringLiteral("bg.vtb"));
        // Marks the solver results valid so a read can be seen to invalidate them.
        KeepValidSolverResults(Bench->Session);
    }
    const TAnalysisState& State() const { return Bench->Session.State(); }
};

TEST_F(ReadSampleTest, ReadsSampleAndConfigurationAndUpdatesTheWindow) {
    Memory.Current = *MakeTestSample(1024, 77);
    Memory.Current.Sample.Parameter.SerialNumber = 4321;
    Start();

    const TCommandResult r = Bench->Session.ReadCurrentSample(Port);
    ASSERT_EQ(r.Status, TCommandStatus::Ok);
    // Sample read: 5 through 13, then 26 for the configuration; background mode is off, so nothing
    // more is sent.
    EXPECT_EQ(Bench->Sim.Codes(), "5 6 7 10 12 20 11 13 26");
    const TAnalysisState& s = State();
    EXPECT_EQ(Copy(s.MeasuredSample.Valid), 1);
    EXPECT_EQ(Copy(s.MeasuredSample.CalibrationType), 0);
    EXPECT_EQ(CommentToText(s.MeasuredSample), "my comment");
    // 31 is 3·10 + 1, the test sample's count for channel 10.
    EXPECT_EQ(Copy(s.MeasuredSample.Sample.Spectrum.Channel[10]), 31.0f);
    EXPECT_EQ(r.Caption, "Sample read from instrument, not yet saved!");
    for (const QString& origin :
         {s.EWCalOrigin, s.EfficiencyOrigin, s.PeakListOrigin, s.SampleOrigin}) {
        // Every origin except the background's takes the serial number of the sample read.
        EXPECT_EQ(origin, "read from instrument SN:4321");
    }
    EXPECT_EQ(s.BackgroundOrigin, "bg.vtb");
    EXPECT_FALSE(s.DoubletResults.Valid);
    EXPECT_FALSE(s.TrapezoidResults.Valid);
    EXPECT_TRUE(Bench->Session.BackgroundSubtraction());
    // The read checks the background-subtraction box, and the window is told to refresh the peak
    // selection.
    EXPECT_TRUE(r.SubtractionChecked);
    EXPECT_EQ(r.Refresh, TRefresh::PeakSelection);
    EXPECT_EQ(Copy(s.BackgroundSample.Valid), 0);
    EXPECT_TRUE(r.Messages.isEmpty());
    EXPECT_EQ(Bench->BusyCalls, 2);
    EXPECT_FALSE(Bench->Busy);
}

TEST_F(ReadSampleTest, InBackgroundModeAddsTheScaledBackgroundBack) {
    Memory.Current = *MakeTestSample(256, 80, 600, 3);
    Memory.Background = *MakeTestSample(256, 81, 1200, 2);
    Memory.HasBackground = true;
    Memory.Config.Mode = 1;
    Start();

    ASSERT_EQ(Bench->Session.ReadCurrentSample(Port).Status, TCommandStatus::Ok);
    // In background mode, 21 24 follow the normal read, then the stored background is read and 22
    // ends it.
    EXPECT_EQ(Bench->Sim.Codes(), "5 6 7 10 12 20 11 13 26 21 24 5 6 7 10 12 20 11 13 22");
    const TAnalysisState& s = State();
    EXPECT_EQ(Copy(s.BackgroundSample.Valid), 1);
    EXPECT_EQ(Copy(s.BackgroundSample.Sample.Parameter.SampleID), 81u);
    // 1234 is the simulator's serial number, as the About test shows.
    EXPECT_EQ(s.BackgroundOrigin, "read from instrument SN:1234");
    // Net counts 3i+1 plus (600 / 1200) of the background's 2i+1.
    for (int i : {0, 1, 100, 255}) {
        // Add-back factor: 600 s of live time against 1200 s gives 0.5. At channel 100 this is 301
        // + 0.5·201 = 401.5.
        EXPECT_EQ(Copy(s.MeasuredSample.Sample.Spectrum.Channel[i]),
                  3.0f * i + 1 + 0.5f * (2 * i + 1));
    }
    // Channels past the sample's 256 stay zero.
    EXPECT_EQ(Copy(s.MeasuredSample.Sample.Spectrum.Channel[256]), 0.0f);
    EXPECT_EQ(Copy(s.MeasuredSample.Valid), 1);
}

TEST_F(ReadSampleTest, BackgroundOfOtherSizeIsNotAdded) {
    Memory.Current = *MakeTestSample(256, 80);
    Memory.Background = *MakeTestSample(512, 81);
    Memory.HasBackground = true;
    Memory.Config.Mode = 1;
    Start();
    const TCommandResult r = Bench->Session.ReadCurrentSample(Port);
    ASSERT_EQ(r.Status, TCommandStatus::Ok);
    // The 512-channel background does not fit the 256-channel sample, so channel 100 keeps its own
    // count, 3·100 + 1.
    EXPECT_EQ(Copy(State().MeasuredSample.Sample.Spectrum.Channel[100]), 301.0f);
    // Checking the box finds the background unfit.
    EXPECT_EQ(r.Messages, QStringList{"Background spectrum size does not fit with sample, "
                                      "subtraction not possible"});
}

// A read that fails part-way changes nothing of the state: no parts of the
// new sample under the old one's name, no background without its add-back.
struct TPartialCase {
    // Test name, the simulator fault, whether the instrument is in background mode, and the codes
    // expected up to the failure.
    const char* Name;
    const char* Fault;
    bool BackgroundMode;
    const char* Codes;
};

void PrintTo(const TPartialCase& c, std::ostream* os) {
    *os << c.Name;
}

class PartialReadTest : public ::testing::TestWithParam<TPartialCase> {};

TEST_P(PartialReadTest, KeepsThePreviousSamples) {
    const TPartialCase& c = GetParam();
    TSimMemory memory;
    memory.Current = *MakeTestSample(256, 80);
    memory.Background = *MakeTestSample(256, 81, 1200, 2);
    memory.HasBackground = true;
    memory.Config.Mode = c.BackgroundMode ? 1 : 0;
    TBench bench(memory);
    ASSERT_TRUE(bench.Sim.AddFault(QString::fromLatin1(c.Fault)));
    TSampleFile measured = *MakeTestSample(64, 5, 300, 7);
    measured.CalibrationType = 1;
    OpenMeasured(bench.Session, measured, QStringLiteral("old.vtb"));
    KeepValidSolverResults(bench.Session);
    const TAnalysisState& s = bench.Session.State();
    // A full copy of the state, for comparing after the failed read.
    const TAnalysisState before = s;

    const TCommandResult r = bench.Session.ReadCurrentSample(Port);
    EXPECT_EQ(r.Status, TCommandStatus::TimeOut);
    EXPECT_EQ(bench.Sim.Codes(), c.Codes);
    EXPECT_EQ(r.Messages.last(), TimeOut);
    // No caption is set, because no new sample was taken.
    EXPECT_FALSE(r.Caption.has_value());
    EXPECT_EQ(r.Refresh, TRefresh::Analysis); // the box was checked: a new run
    EXPECT_TRUE(bench.Session.BackgroundSubtraction());
    EXPECT_EQ(std::memcmp(&s.MeasuredSample, &before.MeasuredSample, sizeof(TSampleFile)), 0);
    EXPECT_EQ(std::memcmp(&s.BackgroundSample, &before.BackgroundSample, sizeof(TSampleFile)), 0);
    // The old sample keeps its name and its solver results.
    EXPECT_EQ(s.SampleOrigin, "old.vtb");
    EXPECT_TRUE(s.DoubletResults.Valid);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, PartialReadTest,
    ::testing::Values(TPartialCase{"AtTheResults", "silent:13", false, "5 6 7 10 12 20 11 13"},
                      TPartialCase{"InTheSpectrum", "short:11", false, "5 6 7 10 12 20 11"},
                      TPartialCase{"InTheBackgroundRead", "silent:11:2", true,
                                   "5 6 7 10 12 20 11 13 26 21 24 5 6 7 10 12 20 11"}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- Reading the background ---------------------------------------------------

TEST(ReadBackgroundTest, ReadsStoredBackgroundAndNamesItsOrigin) {
    TSimMemory memory;
    memory.Background = *MakeTestSample(128, 55);
    memory.Background.Sample.Parameter.SerialNumber = 777;
    memory.HasBackground = true;
    TBench bench(memory);
    OpenBackgroundSample(bench.Session, TSampleFile{}, QStringLiteral("earlier.vtb"));
    const TCommandResult r = bench.Session.ReadBackgroundSample(Port);
    EXPECT_EQ(r.Status, TCommandStatus::Ok);
    // 21 24 start the background read and 22 ends it, around the normal sample codes.
    EXPECT_EQ(bench.Sim.Codes(), "21 24 5 6 7 10 12 20 11 13 22");
    const TAnalysisState& s = bench.Session.State();
    EXPECT_EQ(Copy(s.BackgroundSample.Valid), 1);
    EXPECT_EQ(Copy(s.BackgroundSample.Sample.Parameter.SampleID), 55u);
    // Success reports "Done!" and asks for a new analysis run.
    EXPECT_EQ(r.Messages, QStringList{"Done!"});
    EXPECT_EQ(r.Refresh, TRefresh::Analysis);
    EXPECT_EQ(s.BackgroundOrigin, "read from instrument SN:777");
}

TEST(ReadBackgroundTest, FailuresChangeNothing) {
    // An empty fault means no stored background, which gives MemoryFailed; "short:11" with a
    // stored background times out instead.
    for (const char* fault : {"", "short:11"}) {
        TSimMemory memory;
        memory.Background = *MakeTestSample(128, 55);
        memory.HasBackground = fault[0] != 0;
        TBench bench(memory);
        if (fault[0] != 0) {
            ASSERT_TRUE(bench.Sim.AddFault(QString::fromLatin1(fault)));
        }
        OpenBackgroundSample(bench.Session, *MakeTestSample(16, 3), QStringLiteral("bg.vtb"));
        const TSampleFile before = bench.Session.State().BackgroundSample;
        const TCommandResult r = bench.Session.ReadBackgroundSample(Port);
        EXPECT_EQ(r.Status, fault[0] ? TCommandStatus::TimeOut : TCommandStatus::MemoryFailed)
            << fault;
        // Neither failure asks for a refresh or changes the background or its origin.
        EXPECT_EQ(r.Refresh, TRefresh::None);
        EXPECT_EQ(std::memcmp(&before, &bench.Session.State().BackgroundSample, sizeof before), 0);
        EXPECT_EQ(bench.Session.State().BackgroundOrigin, "bg.vtb");
    }
}

// --- Downloading the memory -------------------------------------------------

class DownloadTest : public ::testing::Test {
protected:
    TSimMemory Memory;
    QTemporaryDir Target;
    TRecordingProgress Progress;

    void Store(std::initializer_list<std::uint32_t> ids) {
        int i = 0;
        for (std::uint32_t id : ids) {
            // Samples alternate between 1024 and 4096 channels, starting with 1024.
            auto s = MakeTestSample(i++ % 2 == 0 ? 1024 : 4096, id);
            // CalibrationType and comment set here do not appear in the files written, as the
            // checks below show.
            s->CalibrationType = 1;
            TextToComment(*s, QStringLiteral("on the instrument"));
            Memory.Stored.push_back(*s);
        }
    }
    QString TargetFile(const QString& name) const { return Target.filePath(name); }
};

TEST_F(DownloadTest, WritesOneFilePerStoredSampleAndShowsProgress) {
    Store({17, 18, 19});
    TBench bench(Memory);
    {
        // A file already named like the second sample must be overwritten, not kept beside a new
        // one.
        QFile old(TargetFile(QStringLiteral("lab_SN1234_ID18_1.vtb")));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content");
    }
    const TCommandResult r =
        bench.Session.DownloadMemory(Port, TargetFile(QStringLiteral("lab.vtb")), Progress);
    ASSERT_EQ(r.Status, TCommandStatus::Ok);
    // 21 17 start the download, each sample is fetched with 23 followed by the read codes, and 22
    // ends it.
    EXPECT_EQ(bench.Sim.Codes(), "21 17 23 5 6 7 10 12 20 11 13 23 5 6 7 10 12 20 11 13 "
                                 "23 5 6 7 10 12 20 11 13 22");
    // File names are the chosen name's stem, _SN with the serial number, _ID with the sample ID,
    // then the index and the extension.
    EXPECT_EQ(Progress.Events,
              QStringList({"show", "1/3 lab_SN1234_ID17_0.vtb", "2/3 lab_SN1234_ID18_1.vtb",
                           "3/3 lab_SN1234_ID19_2.vtb", "hide"}));
    // "Done!" names the folder and the first and last file written.
    const QString folder = QDir::toNativeSeparators(Target.path());
    EXPECT_EQ(r.Messages, QStringList{"Done!\n3 files written into " + folder +
                                      ":\nlab_SN1234_ID17_0.vtb \u2026 lab_SN1234_ID19_2.vtb"});
    EXPECT_EQ(r.Outcome, "3 samples downloaded into " + folder);
    EXPECT_EQ(QDir(Target.path()).entryList(QDir::Files).size(), 3);

    TSampleFile read{};
    QString error;
    ASSERT_TRUE(ReadSampleFile(TargetFile(QStringLiteral("lab_SN1234_ID18_1.vtb")), read, error));
    // The overwritten file has the size of a 4096-channel sample, not of "old content".
    EXPECT_EQ(QFileInfo(TargetFile(QStringLiteral("lab_SN1234_ID18_1.vtb"))).size(), 17319);
    EXPECT_EQ(Copy(read.Valid), 1);
    EXPECT_EQ(Copy(read.CalibrationType), 0);
    EXPECT_EQ(Copy(read.Comment[0]), 0);
    EXPECT_EQ(Copy(read.Sample.Spectrum.Size), 4096);
    EXPECT_EQ(Copy(read.Sample.Spectrum.Channel[4095]), 4095.0f * 3 + 1);
    EXPECT_EQ(Copy(bench.Session.State().MeasuredSample.Valid), 0); // the state is not touched
}

// Cancel stops after the sample in hand and still ends the download on the
// instrument; the files written stay and are named. A request after the
// last sample changes nothing.
TEST_F(DownloadTest, CancelStopsAfterTheCurrentSampleAndListsTheFilesWritten) {
    // Requests cancelling once CancelAfter sample events follow "show".
    class TCancellingProgress : public TRecordingProgress {
    public:
        int CancelAfter = 0;
        bool CancelRequested() const override {
            return Events.size() - 1 >= CancelAfter; // "show" + one event per sample
        }
    };
    Store({17, 18, 19});
    const QString folder = QDir::toNativeSeparators(Target.path());
    {
        TBench bench(Memory);
        TCancellingProgress progress;
        // With a value of 2, the check after the second sample succeeds, so the third is never
        // fetched but 22 is still sent.
        progress.CancelAfter = 2;
        const TCommandResult r =
            bench.Session.DownloadMemory(Port, TargetFile(QStringLiteral("lab.vtb")), progress);
        // Cancelling gives CommandNotRun and reports how many of how many samples were written.
        EXPECT_EQ(r.Status, CommandNotRun);
        EXPECT_EQ(bench.Sim.Codes(), "21 17 23 5 6 7 10 12 20 11 13 23 5 6 7 10 12 20 11 13 22");
        EXPECT_EQ(progress.Events, QStringList({"show", "1/3 lab_SN1234_ID17_0.vtb",
                                                "2/3 lab_SN1234_ID18_1.vtb", "hide"}));
        EXPECT_EQ(QDir(Target.path()).entryList(QDir::Files),
                  QStringList({"lab_SN1234_ID17_0.vtb", "lab_SN1234_ID18_1.vtb"}));
        EXPECT_EQ(r.Messages,
                  QStringList{"Download cancelled after 2 of 3 samples.\n2 files written into " +
                              folder + ":\nlab_SN1234_ID17_0.vtb \u2026 lab_SN1234_ID18_1.vtb"});
        EXPECT_EQ(r.Outcome, "2 of 3 samples downloaded into " + folder + ", then cancelled");
    }
    TBench bench(Memory);
    TCancellingProgress progress;
    // A value of 3 is reached only after the last sample, so the download completes as normal.
    progress.CancelAfter = 3;
    const TCommandResult r =
        bench.Session.DownloadMemory(Port, TargetFile(QStringLiteral("one.vtb")), progress);
    EXPECT_EQ(r.Status, TCommandStatus::Ok);
    EXPECT_TRUE(r.Messages.value(0).startsWith("Done!\n3 files written into "));
}

TEST_F(DownloadTest, EmptyMemoryShowsAndHidesProgressAndEndsDownload) {
    TBench bench(Memory);
    const TCommandResult r =
        bench.Session.DownloadMemory(Port, TargetFile(QStringLiteral("lab.vtb")), Progress);
    ASSERT_EQ(r.Status, TCommandStatus::Ok);
    // With no stored samples there is no 23; the download is still ended with 22.
    EXPECT_EQ(bench.Sim.Codes(), "21 17 22");
    EXPECT_EQ(Progress.Events, QStringList({"show", "hide"}));
    EXPECT_EQ(r.Messages, QStringList{"Done!"});
}

TEST_F(DownloadTest, FailurePartWayKeepsEarlierFilesAndDoesNotEndDownload) {
    Store({17, 18, 19});
    TBench bench(Memory);
    // The second sample's spectrum read is cut short.
    ASSERT_TRUE(bench.Sim.AddFault(QStringLiteral("short:11:2")));
    const TCommandResult r =
        bench.Session.DownloadMemory(Port, TargetFile(QStringLiteral("lab.vtb")), Progress);
    EXPECT_EQ(r.Status, TCommandStatus::TimeOut);
    // After the failure, 22 is never sent.
    EXPECT_EQ(bench.Sim.Codes(), "21 17 23 5 6 7 10 12 20 11 13 23 5 6 7 10 12 20 11");
    EXPECT_EQ(Progress.Events, QStringList({"show", "1/3 lab_SN1234_ID17_0.vtb",
                                            "2/3 lab_SN1234_ID17_0.vtb", "hide"}));
    // Hidden entries are listed too, so a leftover partial file would also be counted.
    EXPECT_EQ(QDir(Target.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"lab_SN1234_ID17_0.vtb"});
    EXPECT_EQ(r.Messages, QStringList{TimeOut});
}

TEST_F(DownloadTest, UnwritableDirectoryGivesStatus6) {
    Store({17});
    TBench bench(Memory);
    const TCommandResult r = bench.Session.DownloadMemory(
        Port, TargetFile(QStringLiteral("missing/folder/lab.vtb")), Progress);
    EXPECT_EQ(r.Status, TCommandStatus::CommandFailed);
    // The first sample is read before the write fails, and no 22 follows.
    EXPECT_EQ(bench.Sim.Codes(), "21 17 23 5 6 7 10 12 20 11 13");
    EXPECT_EQ(r.Messages,
              QStringList{"Could not write to selected directory! Write protection released?"});
}

TEST_F(DownloadTest, BusyInstrumentShowsNoProgress) {
    TBench bench(Memory);
    ASSERT_TRUE(bench.Sim.AddFault(QStringLiteral("busy:21")));
    const TCommandResult r =
        bench.Session.DownloadMemory(Port, TargetFile(QStringLiteral("lab.vtb")), Progress);
    // A busy answer to 21 stops everything before progress is shown.
    EXPECT_EQ(r.Status, TCommandStatus::Busy);
    EXPECT_EQ(bench.Sim.Codes(), "21");
    EXPECT_TRUE(Progress.Events.isEmpty());
    EXPECT_EQ(r.Messages, QStringList{"Can not read data while sampling!"});
}

TEST_F(DownloadTest, FileNameWithoutExtensionAndWithSeveralDots) {
    Store({3});
    TBench bench(Memory);
    ASSERT_TRUE(
        bench.Session.DownloadMemory(Port, TargetFile(QStringLiteral("run.2024.vtb")), Progress)
            .Ok());
    ASSERT_TRUE(
        bench.Session.DownloadMemory(Port, TargetFile(QStringLiteral("plain")), Progress).Ok());
    // Only the last dot starts the extension: run.2024 keeps its dot in the stem, and a name
    // without an extension gets none.
    EXPECT_EQ(QDir(Target.path()).entryList(QDir::Files),
              QStringList({"plain_SN1234_ID3_0", "run.2024_SN1234_ID3_0.vtb"}));
}

// --- Memory, numbering, identity --------------------------------------------

struct TMemoryCase {
    const char* Name;
    // Reset sends code 19; clear sends code 18.
    bool Reset; // reset the sample ID instead of clearing the memory
    // An empty string means no fault is added.
    const char* Fault;
    TCommandStatus Status;
    QString Message;
};

void PrintTo(const TMemoryCase& c, std::ostream* os) {
    *os << c.Name;
}

class MemoryCommandTest : public ::testing::TestWithParam<TMemoryCase> {};

TEST_P(MemoryCommandTest, SendsAndReports) {
    const TMemoryCase& c = GetParam();
    TBench bench;
    // Each fault on code 18 maps to its own status and message.
    if (c.Fault[0] != 0) {
        ASSERT_TRUE(bench.Sim.AddFault(QString::fromLatin1(c.Fault)));
    }
    const TCommandResult r =
        c.Reset ? bench.Session.ResetSampleID(Port) : bench.Session.ClearMemory(Port);
    EXPECT_EQ(r.Status, c.Status);
    EXPECT_EQ(bench.Sim.Codes(), c.Reset ? "19" : "18");
    EXPECT_EQ(r.Messages, QStringList{c.Message});
}

INSTANTIATE_TEST_SUITE_P(
    Operations, MemoryCommandTest,
    ::testing::Values(TMemoryCase{"ClearMemory", false, "", TCommandStatus::Ok, "Done!"},
                      TMemoryCase{"ClearMemoryDuringDownload", false, "busy:18",
                                  TCommandStatus::Busy,
                                  "Can not clear memory during data download!"},
                      TMemoryCase{"ClearMemoryFailed", false, "memfail:18",
                                  TCommandStatus::MemoryFailed, "Instrument memory access failed!"},
                      TMemoryCase{"ClearMemoryUnexpected", false, "unexpected:18",
                                  TCommandStatus::Unexpected,
                                  "Unexpected response from instrument!"},
                      TMemoryCase{"ResetSampleID", true, "", TCommandStatus::Ok, "Done!"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(AboutTest, ShowsTheFiveLinesOfTheInstrumentInformation) {
    TBench bench;
    TInstrumentInfo info{};
    const TCommandResult r = bench.Session.ReadInstrumentInfo(Port, &info);
    EXPECT_EQ(r.Status, TCommandStatus::Ok);
    // Code 27 alone fetches the instrument information.
    EXPECT_EQ(bench.Sim.Codes(), "27");
    EXPECT_EQ(Copy(info.SerialNumber), 1234);
    // Five lines joined by CRLF: serial, firmware, instrument version and two dates.
    EXPECT_EQ(r.Messages,
              QStringList{"Serial number: 1234\r\nFirmware version: 2.5\r\nInstrument version: "
                          "1.0\r\nManufactured: 2019/5/3\r\nFirmware update: 2021/1/12"});
}

// --- Configuration ----------------------------------------------------------

// Answers the configuration dialog from a script: edits the fields, then
// confirms or not.
class TScriptedView : public TSpecConfigView {
public:
    // Runs on the fields after the dialog shows them, to simulate the user's edits.
    std::function<void(TSpecConfigFields&)> Edit = [](TSpecConfigFields&) {};
    bool Confirm = true;
    // A copy of the fields as first shown, taken before Edit changes them.
    TSpecConfigFields Shown;
    bool Execute(TSpecConfigFields& fields) override {
        Shown = fields;
        Edit(fields);
        return Confirm;
    }
};

class ConfigurationTest : public ::testing::Test {
protected:
    TScriptedView View;
    ScriptedPrompt Prompt;
    std::unique_ptr<TBench> Bench;
    QStringList Messages;

    // The optional fault is added before any call, so it can hit the read.
    void Start(const TSpecConfig& config, const char* fault = "") {
        TSimMemory memory;
        memory.Current = *MakeTestSample(8, 1); // 2 peaks
        memory.Config = config;
        Bench = std::make_unique<TBench>(memory);
        if (fault[0] != 0) {
            ASSERT_TRUE(Bench->Sim.AddFault(QString::fromLatin1(fault)));
        }
    }
    // Read, dialog, write: what the window's handler does.
    TComStatus Run() {
        // Runs the read, the dialog and the write as the window's handler does; a cancelled dialog
        // returns the prompt's messages instead of the session's.
        TSpecConfig config{};
        TPeakList list{};
        TCommandResult r = Bench->Session.ReadSpecConfiguration(Port, config, list);
        if (r.Ok()) {
            TSpecConfigFields fields;
            if (!RunSpecConfigDialog(View, Prompt, list, config, fields, '.')) {
                Messages = Prompt.Messages;
                return ComStatus::Cancelled;
            }
            r = Bench->Session.WriteSpecConfiguration(Port, config);
        }
        Messages = r.Messages;
        // Command statuses and ComStatus values are compared here as the same numbers.
        return static_cast<TComStatus>(r.Status);
    }
};

TEST_F(ConfigurationTest, ConfirmedDialogSendsConfigurationWithDetectionLimit100) {
    // Mode 6 shows the subtraction box unchecked; checking it sends mode 7. The detection limit of
    // 5 is sent as 100.
    Start(TSpecConfig{150.0f, 3, 6, 5.0f, 1});
    View.Edit = [](TSpecConfigFields& f) { f.SubtractBackground = true; };
    ASSERT_EQ(Run(), ComStatus::Ok);
    EXPECT_EQ(View.Shown.PeakThreshold, "150");
    EXPECT_EQ(View.Shown.TimeToPeak, "3");
    EXPECT_FALSE(View.Shown.SubtractBackground);
    EXPECT_EQ(View.Shown.PeakItems, QStringList({"Cs137, 662keV", "K40, 1461keV"}));
    EXPECT_EQ(View.Shown.PeakIndex, 1);
    // 26 10 read the configuration and the peak list, and 25 1 write the configuration.
    EXPECT_EQ(Bench->Sim.Codes(), "26 10 25 1");
    // 150.0 BE, 3 BE, mode 7, 100.0 little-endian, index 1.
    EXPECT_EQ(Bench->Sim.Payload(2).left(24), "431600000003070000C84201");
    EXPECT_EQ(Messages, QStringList{"Done!"});
}

TEST_F(ConfigurationTest, FractionalThresholdConfirmedUnchangedIsRefused) {
    Start(TSpecConfig{12.5f, 2, 0, 100.0f, -1});
    // The unchanged 12.5 threshold is refused by the dialog's check, so nothing is written.
    EXPECT_EQ(Run(), ComStatus::Cancelled);
    EXPECT_EQ(View.Shown.PeakThreshold, "12.5");
    EXPECT_EQ(Bench->Sim.Codes(), "26 10");
    EXPECT_EQ(Messages, QStringList{"Invalid input values"});
}

TEST_F(ConfigurationTest, IndexOutsideThePeakListIsSentAsNone) {
    // Index 5 with only two peaks: the dialog shows no selection (-1), and the payload carries
    // that instead of 5.
    Start(TSpecConfig{100.0f, 2, 0, 100.0f, 5});
    ASSERT_EQ(Run(), ComStatus::Ok);
    EXPECT_EQ(View.Shown.PeakIndex, -1);
    EXPECT_EQ(Bench->Sim.Payload(2).left(24), "42C800000002000000C842FF");
}

TEST_F(ConfigurationTest, FailedReadShowsItsMessageWithoutDialog) {
    Start(TSpecConfig{100.0f, 2, 0, 100.0f, -1}, "short:10");
    EXPECT_EQ(Run(), ComStatus::TimeOut);
    EXPECT_EQ(Bench->Sim.Codes(), "26 10");
    // The read failed, so the dialog never ran and Shown stays empty.
    EXPECT_EQ(View.Shown.PeakThreshold, "");
    EXPECT_EQ(Messages, QStringList{TimeOut});
}

// --- Transfers ---------------------------------------------------------------

struct TTransferCase {
    const char* Name;
    std::function<TCommandResult(TWorkstation&)> Run;
    // The codes on success; each successful transfer ends with code 1.
    const char* Codes;
    // The fault that fails the transfer, and the codes sent up to that point.
    const char* FailingFault;
    const char* FailedCodes;
};

void PrintTo(const TTransferCase& c, std::ostream* os) {
    *os << c.Name;
}

class TransferTest : public ::testing::TestWithParam<TTransferCase> {};

TEST_P(TransferTest, SendsTheMeasuredSamplesRecordAndReportsOneMessage) {
    const TTransferCase& c = GetParam();
    {
        TBench bench;
        OpenMeasured(bench.Session, *MakeTestSample(8, 1));
        const TCommandResult r = c.Run(bench.Session);
        EXPECT_EQ(r.Status, TCommandStatus::Ok);
        EXPECT_EQ(bench.Sim.Codes(), c.Codes);
        EXPECT_EQ(r.Messages, QStringList{"Done!"});
    }
    // A fresh bench, so the failing run's codes do not follow those of the successful run.
    TBench failing;
    OpenMeasured(failing.Session, *MakeTestSample(8, 1));
    ASSERT_TRUE(failing.Sim.AddFault(QString::fromLatin1(c.FailingFault)));
    const TCommandResult r = c.Run(failing.Session);
    EXPECT_EQ(r.Status, TCommandStatus::TimeOut);
    EXPECT_EQ(failing.Sim.Codes(), c.FailedCodes);
    // A timeout still reports the general communication message.
    EXPECT_EQ(r.Messages, QStringList{CommunicationFailed});
}

INSTANTIATE_TEST_SUITE_P(
    Operations, TransferTest,
    ::testing::Values(
        TTransferCase{"PeakList", [](TWorkstation& w) { return w.TransmitPeakList(Port); }, "8 9 1",
                      "silent:8", "8"},
        TTransferCase{"Calibration", [](TWorkstation& w) { return w.TransmitCalibration(Port); },
                      "2 3 1", "silent:3", "2 3"},
        TTransferCase{"Efficiency", [](TWorkstation& w) { return w.TransmitEfficiency(Port); },
                      "4 1", "silent:1", "4 1"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(TransferTest, UnloadedSampleSendsAnEmptyList) {
    TBench bench;
    EXPECT_EQ(bench.Session.TransmitPeakList(Port).Status, TCommandStatus::Ok);
    // With no sample opened there is no peak list, so only the closing code 1 is sent.
    EXPECT_EQ(bench.Sim.Codes(), "1");
}

} // namespace
