/*
 * Builds a register entry version from an analysed sample and checks it field by field. A
 * synthetic sample gets weight, serial, ID, comment and two peaks, and is analysed with valid
 * uncertainty settings. FillFromAnalysis then copies the sample, the analysis state and the run
 * into a version that already carries laboratory data, and each stored value is compared with its
 * source. Finally the version is written to a fresh SQLite register and must read back identical.
 */
#include "register/EntryFromAnalysis.h"

#include "RegisterFixtures.h"
#include "SampleFixtures.h"

#include <QTemporaryDir>

#include <cstring>

namespace {

// A sample with one clear line and one that is only a limit, analysed with
// uncertainty settings: the version carries the record, the setup and every
// peak's result, and survives the register unchanged.
TEST(EntryFromAnalysis, TakesTheSampleAsItStandsAnalysisIncluded) {
    TAnalysisState state;
    TSampleFile s = GaussianPeakSample(4096, 1000);
    s.Sample.Parameter.Weight = 1.5f;
    s.Sample.Parameter.SerialNumber = 1234;
    s.Sample.Parameter.SampleID = 17;
    TextToComment(s, QStringLiteral("Erdprobe Süd"));
    AddPeak(s, "Peak", 1000, 100);
    AddPeak(s, "Flat", 2000, 100);
    state.MeasuredSample = s;
    state.EWCalOrigin = QStringLiteral("ecal.cal");
    state.EfficiencyOrigin = QStringLiteral("eff.cal");
    state.PeakListOrigin = QStringLiteral("soil.pkl");
    TAnalysisOptions options;
    options.Selected = 0;
    TUncertaintySettings uncertainties;
    uncertainties.UncertaintySetup = {0.01, 0.05, 0.03, 2};
    uncertainties.UncertaintySetupValid = true;
    const TAnalysisRun run = AnalyseSample(state, options, uncertainties);
    ASSERT_EQ(run.Peaks.size(), 2u);

    // Customer is set beforehand so the test can see that filling from the analysis leaves
    // laboratory fields alone.
    TEntryVersion v;
    v.Laboratory.Customer = QStringLiteral("Acme");
    FillFromAnalysis(v, s, state, run, {.BackgroundReference = QStringLiteral("entry:2026-0001")});

    EXPECT_EQ(v.Laboratory.Customer, QStringLiteral("Acme"));
    // The whole sample record is kept as raw bytes, so both the size and every byte must equal the
    // in-memory struct.
    ASSERT_EQ(v.Measurement.SourceBytes.size(), qsizetype(sizeof(TSampleFile)));
    EXPECT_EQ(0, std::memcmp(v.Measurement.SourceBytes.constData(), &s, sizeof s));
    EXPECT_EQ(v.Measurement.SourceFormat, QString::fromLatin1(SampleRecordFormat));
    EXPECT_EQ(v.Measurement.LiveTime, double(s.Sample.Parameter.SampleInterval));
    // Only live time comes from the sample interval; real time stays unset.
    EXPECT_FALSE(v.Measurement.RealTime);
    EXPECT_EQ(v.Measurement.SampleId, 17);
    EXPECT_EQ(v.Measurement.Description, QStringLiteral("Erdprobe Süd"));
    EXPECT_EQ(v.Measurement.Mass, 1.5f);
    EXPECT_EQ(v.Measurement.SerialNumber, 1234);
    EXPECT_EQ(0, std::memcmp(&v.Analysis.Calibration, &s.Calibration, sizeof s.Calibration));
    EXPECT_EQ(0, std::memcmp(&v.Analysis.PeakList, &s.PeakList, sizeof s.PeakList));
    EXPECT_EQ(v.Analysis.PeakListOrigin, QStringLiteral("soil.pkl"));
    EXPECT_EQ(v.Analysis.BackgroundReference, QStringLiteral("entry:2026-0001"));
    EXPECT_FALSE(v.Analysis.BackgroundSubtraction);
    EXPECT_TRUE(v.Analysis.Uncertainties.UncertaintySetupValid);

    ASSERT_EQ(v.Lines.size(), 2u);
    // Each line must match the peak report at the same position, with source roi.
    for (std::size_t i = 0; i < 2; ++i) {
        const TPeakReport& r = run.Peaks[i];
        const TLineResult& l = v.Lines[i];
        EXPECT_EQ(l.Index, r.Index);
        EXPECT_EQ(l.Activity, r.Result.Activity);
        EXPECT_EQ(l.Error, r.Result.Error);
        EXPECT_EQ(l.Area, r.Result.Area);
        EXPECT_EQ(l.Code, r.Code ? std::optional<int>(*r.Code) : std::nullopt);
        EXPECT_EQ(l.TotalUncertainty, r.TotalUncertainty);
        EXPECT_EQ(l.Source, QStringLiteral("roi"));
    }
    EXPECT_EQ(v.Lines[0].Name, QStringLiteral("Peak"));
    EXPECT_EQ(v.Lines[0].Energy, 1000);
    // The report text is looked up through the peak's Line index into run.Lines.
    EXPECT_EQ(v.Lines[0].ReportText, run.Lines[std::size_t(*run.Peaks[0].Line)].Text);
    EXPECT_TRUE(v.Lines[0].TotalUncertainty);
    EXPECT_EQ(v.Lines[1].Error, -1); // a limit; no report line without detailed results
    EXPECT_TRUE(v.Lines[1].ReportText.isEmpty());

    // Adding the version as a new entry and reading back Latest proves that the register stores
    // everything the fill produced.
    QTemporaryDir dir;
    TSqliteRegister reg;
    reg.Open(dir.filePath(QStringLiteral("r.db")), true);
    const TRegisterEntry entry = reg.AddEntry(NewEntry(v));
    ExpectSameVersion(v, entry.Latest);
}

} // namespace
