// The session's unsaved changes, the sample's own file and the outcome each
// command leaves for the status bar.
#include "SampleFixtures.h"

#include "core/SampleFiles.h"
#include "workstation/Workstation.h"
#include "zksim/SimPort.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <ostream>

namespace {

// The comment "plot 7" is what CommentRetypedUnchanged types again, and the Cs137 peak list is
// what SamePeakListConfirmed confirms.
TSampleFile MakeSample() {
    TSampleFile s = GaussianPeakSample(1024, 500);
    s.Calibration.ECal = {0, 1, 0.000001f, 0};
    s.Calibration.WCal = {0.26f, 0.039f, -9.6e-6f};
    s.Calibration.RCal = {-0.00103f, 0.02f, 662, 1};
    AddPeak(s, "Cs137", 500, 85);
    TextToComment(s, "plot 7");
    return s;
}

// A session with a sample opened from its file, and beside it what the
// commands take: calibration files, a spectrum file, another peak list.
class Bench {
public:
    // The sample file has to exist before OpenSample reads it. The calibration and SPE files are
    // then written from the opened sample, so later commands reopen the same values. If the sample
    // cannot be written, a runtime_error stops the test.
    Bench() {
        QString error;
        if (!WriteSampleFile(Path("soil.vtb"), MakeSample(), error)) {
            throw std::runtime_error(error.toStdString());
        }
        Session.OpenSample(Path("soil.vtb"));
        Session.SaveEWCal(Path("soil.ewcal"));
        Session.SaveRCal(Path("soil.rcal"));
        // The SPE export leaves no unsaved change, as the Exported case shows, so the bench starts
        // clean.
        Session.ExportSpectrumAs(Path("soil.spe"), '.', TExportFormat::Spe);
    }
    QString Path(const char* name) const { return Dir.filePath(name); }
    // The sample as its file holds it (what the session has after opening).
    TSampleFile Opened() const {
        // The file is read anew on each call. A read error is ignored and gives back the
        // value-initialised sample.
        TSampleFile sample{};
        QString error;
        ReadSampleFile(Path("soil.vtb"), sample, error);
        return sample;
    }

    QTemporaryDir Dir;
    TSimulator Sim;
    // Members are built in declaration order, so Sim must come before Session, which is made from
    // Sim.Link().
    TWorkstation Session{Sim.Link()};
};

struct TChangeCase {
    const char* Name;
    std::function<TCommandResult(Bench&)> Run;
    bool Unsaved;        // the sample has unsaved changes afterwards
    bool KeepsOwnFile;   // the sample's own file is still soil.vtb
    const char* Outcome; // the start of the status bar's text; "" for none
};

void PrintTo(const TChangeCase& c, std::ostream* os) {
    *os << c.Name;
}

class UnsavedChangesTest : public ::testing::TestWithParam<TChangeCase> {};

TEST_P(UnsavedChangesTest, CommandSetsOrKeepsTheState) {
    const TChangeCase& c = GetParam();
    Bench bench;
    // Each case starts clean, with soil.vtb as the sample's own file.
    ASSERT_FALSE(bench.Session.HasUnsavedChanges());
    ASSERT_EQ(bench.Session.SampleFile(), bench.Path("soil.vtb"));
    const TCommandResult result = c.Run(bench);
    EXPECT_EQ(bench.Session.HasUnsavedChanges(), c.Unsaved);
    EXPECT_EQ(bench.Session.SampleFile(), c.KeepsOwnFile ? bench.Path("soil.vtb") : QString());
    // The marked caption is the plain caption with "* " in front exactly when there are unsaved
    // changes.
    EXPECT_EQ(bench.Session.MarkedCaption(), (c.Unsaved ? "* " : "") + bench.Session.Caption());
    if (*c.Outcome == '\0') {
        EXPECT_TRUE(result.Outcome.isEmpty()) << result.Outcome.toStdString();
    } else {
        EXPECT_TRUE(result.Outcome.startsWith(QString::fromUtf8(c.Outcome)))
            << result.Outcome.toStdString();
    }
}

// SetComment returns nothing, so the helper returns a default result, whose Outcome the table
// expects to be empty.
TCommandResult Comment(Bench& b, const QString& text) {
    b.Session.SetComment(text);
    return {};
}

TPeakList ListWith(const char* name, int energy) {
    TPeakList list{};
    AddPeak(list, PeakLine(name, energy, 0.85f, 0));
    return list;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, UnsavedChangesTest,
    ::testing::Values(
        TChangeCase{"EditedComment", [](Bench& b) { return Comment(b, "sieved"); }, true, true, ""},
        TChangeCase{"CommentRetypedUnchanged", [](Bench& b) { return Comment(b, "plot 7"); }, false,
                    true, ""},
        TChangeCase{"OtherPeakList",
                    [](Bench& b) {
                        // A list under another name marks a change, while confirming the sample's
                        // own list from soil.vtb does not.
                        return b.Session.ReplacePeakList(ListWith("K40", 1461), "Natural.gpl");
                    },
                    true, true, ""},
        TChangeCase{
            "SamePeakListConfirmed",
            [](Bench& b) { return b.Session.ReplacePeakList(b.Opened().PeakList, "soil.vtb"); },
            false, true, ""},
        TChangeCase{"EnergyCalibrationOpened",
                    [](Bench& b) { return b.Session.OpenEWCal(b.Path("soil.ewcal")); }, true, true,
                    "Energy / peak width calibration taken from "},
        TChangeCase{"EfficiencyOpened",
                    [](Bench& b) { return b.Session.OpenRCal(b.Path("soil.rcal")); }, true, true,
                    "Efficiency calibration taken from "},
        TChangeCase{"ToolConfirmed",
                    [](Bench& b) { return b.Session.TakeToolCalibration(b.Opened()); }, true, true,
                    "Energy / peak width calibration taken from the calibration tool"},
        TChangeCase{"ToolDismissed",
                    [](Bench& b) { return b.Session.TakeToolCalibration(std::nullopt); }, false,
                    true, ""},
        TChangeCase{"EfficiencyApplied",
                    [](Bench& b) { return b.Session.TakeEfficiencyCalibration(b.Opened()); }, true,
                    true, "Efficiency calibration applied"},
        TChangeCase{"SpectrumImported",
                    [](Bench& b) { return b.Session.ImportSpectrum(b.Path("soil.spe"), '.'); },
                    true, false, "Imported 1024 channels from "},
        TChangeCase{"UsedAsBackground", [](Bench& b) { return b.Session.UseAsBackground(); }, false,
                    true, "Background set: soil.vtb"},
        TChangeCase{"Exported",
                    [](Bench& b) {
                        // Exporting writes another file without changing the sample, so it leaves
                        // no unsaved change and keeps soil.vtb as the own file.
                        return b.Session.ExportSpectrumAs(b.Path("x.csv"), '.', TExportFormat::Csv);
                    },
                    false, true, "Exported to "},
        TChangeCase{"ReadFromInstrument",
                    [](Bench& b) { return b.Session.ReadCurrentSample(QStringLiteral("COM1")); },
                    true, false, "Sample read from instrument SN "}),
    [](const auto& info) { return std::string(info.param.Name); });

// Saving clears the changes and makes the file the sample's own; a failed
// save keeps both. Without a valid sample there is nothing to lose.
TEST(UnsavedChanges, SaveClearsThemAndAFailedSaveKeepsThem) {
    Bench bench;
    TWorkstation& s = bench.Session;
    s.SetComment(QStringLiteral("sieved"));
    // The directory "missing" does not exist, so the save fails. It gives no outcome, and the
    // changes and the own file stay as they were.
    const TCommandResult failed = s.SaveSample(bench.Path("missing/x.vtb"));
    EXPECT_FALSE(failed.Ok());
    EXPECT_TRUE(failed.Outcome.isEmpty());
    EXPECT_TRUE(s.HasUnsavedChanges());
    EXPECT_EQ(s.SampleFile(), bench.Path("soil.vtb"));

    // A successful save clears the changes, makes copy.vtb the own file, and drops the "* " mark
    // from the caption.
    const TCommandResult saved = s.SaveSample(bench.Path("copy.vtb"));
    ASSERT_TRUE(saved.Ok());
    EXPECT_FALSE(s.HasUnsavedChanges());
    EXPECT_EQ(s.SampleFile(), bench.Path("copy.vtb"));
    EXPECT_EQ(saved.Outcome, "Saved to " + QDir::toNativeSeparators(bench.Path("copy.vtb")));
    EXPECT_EQ(s.MarkedCaption(), QDir::toNativeSeparators(bench.Path("copy.vtb")));
    TSampleFile read{};
    QString error;
    ASSERT_TRUE(ReadSampleFile(bench.Path("copy.vtb"), read, error));
    EXPECT_EQ(CommentToText(read), "sieved");

    // A session with no valid sample ignores the comment for unsaved changes, and its caption is
    // the program's own.
    TWorkstation fresh;
    fresh.SetComment(QStringLiteral("typed before any sample"));
    EXPECT_FALSE(fresh.HasUnsavedChanges());
    EXPECT_EQ(fresh.MarkedCaption(), ProgramCaption);
}

} // namespace
