// The solver commands and the clipped analysis setup of the workstation session.
#include "SampleFixtures.h"
#include "SessionFixtures.h"
#include "TestHelpers.h"
#include "workstation/Workstation.h"

namespace {

// A valid sample with a pair at 300/312 keV and a single line at 600 keV
// (channel = energy, sigma 5), flat background `level`.
TSampleFile PairSample(float level, double pairArea) {
    TSampleFile s = FlatSample(1024, level);
    AddGaussian(s.Sample.Spectrum, 300, 5, pairArea);
    AddGaussian(s.Sample.Spectrum, 312, 5, pairArea);
    AddGaussian(s.Sample.Spectrum, 600, 5, pairArea);
    SetCalibration(s, ChannelIsKeV, ConstantWidth(5), FivePercent);
    SetMeasurement(s, 1000, 1);
    AddPeak(s, "L0", 300, 50);
    AddPeak(s, "L1", 312, 50);
    AddPeak(s, "L2", 600, 50);
    s.Results.Size = 3;
    return s;
}

// Keeps doublet results as an accepted solver run would, valid.
void KeepValidDoublets(TWorkstation& session, float area1 = 0) {
    TDoubletSolverResult solved;
    solved.Results.Valid = true;
    solved.Results.Result[1].Area = area1;
    session.KeepDoubletResults(solved, true);
}

// The trapezoid selection of the lines `lines`, with the results of that
// run kept (valid) or dismissed afterwards.
void SelectTrapezoid(TWorkstation& session, std::initializer_list<int> lines, bool keep) {
    TBoolArray selection{};
    for (const int line : lines) {
        selection[line] = true;
    }
    session.SolveTrapezoid(selection);
    if (!keep) {
        session.SolveTrapezoid(std::nullopt);
    }
}

TEST(ClippedSetupTest, UseWithoutAClippedSetupChangesNothing) {
    for (const char* missing : {"all", "energy"}) {
        TWorkstation session;
        const TAnalysisState& s = session.State();
        TSampleFile sample = PairSample(10, 1000);
        if (QString(missing) == "energy") {
            // Efficiency and peak list from files, no energy calibration
            // yet: clipped while its origin was empty.
            const QString rcal = QDir(SessionFixtureDir()).filePath("first.rcal");
            ASSERT_TRUE(session.SaveRCal(rcal).Ok());
            ASSERT_TRUE(session.OpenRCal(rcal).Ok());
            session.ReplacePeakList(sample.PeakList, "first.gpl");
            session.ClipAnalysisSetup();
        }
        sample.Calibration.ECal.C1 = 2;
        OpenMeasured(session, sample, "now.vtb");
        const TCommandResult r = session.UseClippedAnalysisSetup();
        EXPECT_EQ(r.Messages, QStringList{"Currently no analysis setup clipped!"});
        EXPECT_EQ(+s.MeasuredSample.Calibration.ECal.C1, 2.0f);
        EXPECT_EQ(r.Refresh, TRefresh::None);
    }
}

TEST(ClippedSetupTest, ClipCopiesTheCurrentSetup) {
    TWorkstation session;
    const TAnalysisState& s = session.State();
    OpenMeasured(session, PairSample(10, 1000), "first.vtb");
    KeepValidDoublets(session);
    SelectTrapezoid(session, {2}, false);
    const TCommandResult r = session.ClipAnalysisSetup();
    EXPECT_EQ(s.PostAnalysis.EWCalOrigin, QString("first.vtb"));
    EXPECT_EQ(s.PostAnalysis.PeakList.Size, 3);
    EXPECT_EQ(+s.PostAnalysis.Calibration.WCal.W0, 5.0f);
    EXPECT_TRUE(s.PostAnalysis.SolveDoublets);
    EXPECT_FALSE(s.PostAnalysis.SolveTrapezoid);
    EXPECT_TRUE(s.PostAnalysis.TrapezoidSelection[2]);
    EXPECT_EQ(r.Refresh, TRefresh::None);
}

TEST(ClippedSetupTest, UseAppliesTheSetupAndReRunsTheClippedSolvers) {
    TWorkstation session;
    const TAnalysisState& s = session.State();
    OpenMeasured(session, PairSample(10, 1000), "first.vtb");
    KeepValidDoublets(session);
    SelectTrapezoid(session, {2}, true); // only the single line at 600 keV
    session.ClipAnalysisSetup();
    SelectTrapezoid(session, {0}, true); // a later change does not reach the setup

    // Another sample, with its own calibration and a bigger pair.
    TSampleFile second = PairSample(10, 50000);
    second.Calibration.RCal.A0 = 0.1f;
    second.PeakList.Size = 1;
    OpenMeasured(session, second, "second.vtb");
    ASSERT_FALSE(s.DoubletResults.Valid);
    ASSERT_FALSE(s.TrapezoidResults.Valid);
    const TCommandResult r = session.UseClippedAnalysisSetup();
    EXPECT_TRUE(r.Messages.isEmpty());
    EXPECT_EQ(+s.MeasuredSample.Calibration.RCal.A0, 0.05f);
    EXPECT_EQ(s.MeasuredSample.PeakList.Size, 3);
    EXPECT_EQ(s.PeakListOrigin, QString("first.vtb"));
    EXPECT_EQ(s.EWCalOrigin, QString("first.vtb"));
    // The spectrum is still the second sample's.
    EXPECT_GT(+s.MeasuredSample.Sample.Spectrum.Channel[300], 1000);
    EXPECT_TRUE(s.DoubletResults.Valid);
    EXPECT_NEAR_REL(s.DoubletResults.Result[0].Area, 50000, 0.1);
    EXPECT_TRUE(s.TrapezoidResults.Valid);
    EXPECT_FALSE(s.TrapezoidResults.Result[0].Significant);
    EXPECT_TRUE(s.TrapezoidResults.Result[2].Significant);
    EXPECT_EQ(r.Refresh, TRefresh::PeakSelection);
}

TEST(ClippedSetupTest, UseKeepsResultsOfUnclippedSolversAndSkipsInvalidSamples) {
    TWorkstation session;
    const TAnalysisState& s = session.State();
    OpenMeasured(session, PairSample(10, 1000), "first.vtb");
    session.ClipAnalysisSetup(); // neither solver valid
    KeepValidDoublets(session, 123);
    EXPECT_EQ(session.UseClippedAnalysisSetup().Refresh, TRefresh::PeakSelection);
    EXPECT_TRUE(s.DoubletResults.Valid);
    EXPECT_EQ(s.DoubletResults.Result[1].Area, 123.0f);
    // No valid sample: the setup is taken over, nothing is analysed.
    TSampleFile notValid = PairSample(10, 1000);
    notValid.Valid = 0;
    notValid.PeakList.Size = 0;
    OpenMeasured(session, notValid, "other.vtb");
    EXPECT_EQ(session.UseClippedAnalysisSetup().Refresh, TRefresh::None);
    EXPECT_EQ(s.MeasuredSample.PeakList.Size, 3);
    EXPECT_EQ(s.PeakListOrigin, QString("first.vtb"));
}

TEST(SolverOperationsTest, SolversWorkOnThePreparedCopy) {
    TWorkstation session;
    const TAnalysisState& s = session.State();
    // Without a valid sample nothing runs.
    EXPECT_FALSE(session.SolveDoublets());
    EXPECT_EQ(session.SolveTrapezoid(TBoolArray{}).Status, CommandNotRun);

    OpenMeasured(session, PairSample(10, 20000));
    OpenBackgroundSample(session, PairSample(10, 0)); // flat 10 counts, same counting time
    session.SetBackgroundSubtraction(true);
    const std::optional<TDoubletSolverResult> solved = session.SolveDoublets();
    ASSERT_TRUE(solved);
    EXPECT_FALSE(s.DoubletResults.Valid);                             // solving alone keeps nothing
    EXPECT_NEAR(+solved->Sample.Sample.Spectrum.Channel[5], 0, 1e-6); // net copy
    EXPECT_EQ(+s.MeasuredSample.Sample.Spectrum.Channel[5], 10.0f);   // sample untouched
    EXPECT_EQ(session.KeepDoubletResults(*solved, true).Refresh, TRefresh::Analysis);
    EXPECT_TRUE(s.DoubletResults.Valid);
    EXPECT_TRUE(s.DoubletResults.Result[0].Solved);
    session.KeepDoubletResults(*solved, false); // the user discarded them
    EXPECT_FALSE(s.DoubletResults.Valid);
    EXPECT_TRUE(s.DoubletResults.Result[0].Solved);

    TBoolArray selection{};
    selection[2] = true;
    EXPECT_EQ(session.SolveTrapezoid(selection).Refresh, TRefresh::Analysis);
    EXPECT_TRUE(s.TrapezoidSelection[2]);
    EXPECT_TRUE(s.TrapezoidResults.Valid);
    EXPECT_TRUE(s.TrapezoidResults.Result[2].Significant);
    // A dismissed selection window: results cleared and not valid, selection kept.
    session.SolveTrapezoid(std::nullopt);
    EXPECT_FALSE(s.TrapezoidResults.Valid);
    EXPECT_FALSE(s.TrapezoidResults.Result[2].Significant);
    EXPECT_EQ(s.TrapezoidResults.Result[2].Error, -1.0f);
    EXPECT_TRUE(s.TrapezoidSelection[2]);
}

TEST(SolverOperationsTest, NoDoubletsIsReportedAsAMessage) {
    TWorkstation session;
    TSampleFile sample = PairSample(10, 1000);
    sample.PeakList.Peak[1].Energy = 900; // no pair left
    OpenMeasured(session, sample);
    const std::optional<TDoubletSolverResult> solved = session.SolveDoublets();
    ASSERT_TRUE(solved);
    const TCommandResult r = session.KeepDoubletResults(*solved, true);
    EXPECT_EQ(r.Messages, QStringList{"No doublets identified"});
    EXPECT_FALSE(session.State().DoubletResults.Valid);
}

} // namespace
