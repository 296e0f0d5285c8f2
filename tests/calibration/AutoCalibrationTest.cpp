// The automatic calibration on spectra built in code: the nine natural lines
// (and nothing else) as Gaussians of a 7 % NaI detector on a falling
// continuum, with a slightly curved energy response.
#include "calibration/AutoCalibration.h"
#include "SampleFixtures.h"
#include "analysis/RoiEvaluation.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The true response: channel of the energy (keV).
constexpr TEnergyCalibration Truth{4.0f, 0.33f, -1.2e-5f, 0};

double ChannelOf(const TEnergyCalibration& e, double energy) {
    const double c0 = e.C0, c1 = e.C1, c2 = e.C2, c3 = e.C3;
    return ((c3 * energy + c2) * energy + c1) * energy + c0;
}

// Sigma in channels at an energy: 7 % FWHM at 662 keV, as the square root
// of the energy.
double SigmaChannels(double energy) {
    const double sigmaKeV = 0.07 * 661.7 * std::sqrt(energy / 661.7) / 2.3548;
    return sigmaKeV * (0.33 - 2 * 1.2e-5 * energy);
}

// 1024 channels, expected counts (no noise), the given lines with 20000
// counts each on 2000 * exp(-ch / 150) + 30.
std::unique_ptr<TSampleFile> NaturalSpectrum(const std::vector<TReferenceLine>& lines) {
    auto s = std::make_unique<TSampleFile>(FlatSample(1024));
    SetChannels(*s, [](int i) { return 2000 * std::exp(-i / 150.0) + 30; });
    for (const TReferenceLine& l : lines) {
        AddGaussian(s->Sample.Spectrum, ChannelOf(Truth, l.Energy), SigmaChannels(l.Energy), 20000);
    }
    SetMeasurement(*s, 3600, 1);
    s->Calibration.RCal = FivePercent;
    return s;
}

struct TCalibrationCase {
    std::string Name;
    TEnergyCalibration Current; // all zero: none
    bool ByPattern;
};

// ctest lists the case by its name.
void PrintTo(const TCalibrationCase& c, std::ostream* os) {
    *os << c.Name;
}

class NaturalLines : public ::testing::TestWithParam<TCalibrationCase> {};

TEST_P(NaturalLines, FitTheResponseAndTheEvaluationsWidths) {
    auto sample = NaturalSpectrum(NaturalReferenceLines());
    sample->Calibration.ECal = GetParam().Current;
    const TAutoCalibrationResult r =
        AutoCalibrate(AutoCalibrationInputOf(*sample, NaturalReferenceLines()));
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    EXPECT_EQ(r.MatchedByPattern, GetParam().ByPattern);
    ASSERT_EQ(r.Lines.size(), 9u);
    for (const TAutoLine& l : r.Lines) {
        // The fixture puts each Gaussian's centre on a channel's number;
        // the evaluation's channel j covers [j, j + 1), its middle is j + 0.5.
        const double truth = ChannelOf(Truth, l.Energy) + 0.5;
        // Tl-208 583.2 and Bi-214 609.3 keV, 1.4 widths apart, make one
        // peak; the fit of its region finds both.
        ASSERT_TRUE(l.Found) << l.Energy << " " << l.Note.toStdString();
        EXPECT_NEAR(l.Channel, truth, 0.2) << l.Energy;
        EXPECT_NEAR(ChannelOf(r.ECal, l.Energy), truth, 0.2) << l.Energy;
        EXPECT_TRUE(l.UsedForEnergy) << l.Energy;
        EXPECT_GT(l.Uncertainty, 0) << l.Energy;
        EXPECT_NEAR(l.TrueWidth, SigmaChannels(l.Energy), 0.03 * SigmaChannels(l.Energy));
    }
    EXPECT_LT(r.RmsKeV, 0.5);
    EXPECT_NEAR(r.Resolution, 7.0, 0.2);

    // The evaluation, given the result, measures every line on its own with
    // the width it expects.
    sample->Calibration.ECal = r.ECal;
    sample->Calibration.WCal = r.WCal;
    sample->CalibrationType = 0;
    const TSample none{};
    for (const TReferenceLine& l : NaturalReferenceLines()) {
        if (l.Energy == 583.2 || l.Energy == 609.3 || l.Energy == 238.6) {
            continue; // the blend; 238.6 keV sits too close to the spectrum's start
        }
        sample->PeakList = {};
        AddPeak(*sample, l.Name, static_cast<int>(std::lround(l.Energy)), 50);
        const TRoiEvaluation ev = EvaluatePeak(*sample, none, 0, false);
        EXPECT_EQ(ev.Code, RoiPeakFound) << l.Energy;
        EXPECT_NEAR(ev.SigmaFound / ev.ExpectedWidth, 1.0, 0.1) << l.Energy;
    }
}

INSTANTIATE_TEST_SUITE_P(Calibrations, NaturalLines,
                         ::testing::Values(TCalibrationCase{"Right", Truth, false},
                                           // A straight line through 0 that is 4 % off at the top.
                                           TCalibrationCase{"Linear", {0, 0.31f, 0, 0}, false},
                                           TCalibrationCase{"None", {}, true}),
                         [](const auto& info) { return info.param.Name; });

struct TRefusalCase {
    std::string Name;
    std::vector<TReferenceLine> InSpectrum;
    std::string Message;
};

// ctest lists the case by its name.
void PrintTo(const TRefusalCase& c, std::ostream* os) {
    *os << c.Name;
}

class Refusal : public ::testing::TestWithParam<TRefusalCase> {};

TEST_P(Refusal, ChangesNothingAndNamesTheLinesFound) {
    auto sample = NaturalSpectrum(GetParam().InSpectrum);
    sample->Calibration.ECal = Truth;
    const TAutoCalibrationResult r =
        AutoCalibrate(AutoCalibrationInputOf(*sample, NaturalReferenceLines()));
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Message.toStdString(), GetParam().Message);
    const TEnergyCalibration e = r.ECal;
    const TPeakWidthCalibration w = r.WCal;
    EXPECT_EQ(e.C1, 0);
    EXPECT_EQ(w.W0, 0);
    EXPECT_EQ(AutoCalibrationSummary(r, '.'), QStringList{r.Message});
}

INSTANTIATE_TEST_SUITE_P(
    Spectra, Refusal,
    ::testing::Values(
        TRefusalCase{
            "NoPeaks", {}, "Not calibrated: fewer than three lines found. Lines found: none."},
        TRefusalCase{"TwoLines",
                     {{"K-40", 1460.8}, {"Tl-208", 2614.5}},
                     "Not calibrated: fewer than three lines found. Lines found: K-40 1460.8 keV "
                     "(channel 461.0), Tl-208 2614.5 keV (channel 785.3)."}),
    [](const auto& info) { return info.param.Name; });

TEST(AutoCalibrationTexts, NumbersTakeTheSeparator) {
    auto sample = NaturalSpectrum(NaturalReferenceLines());
    sample->Calibration.ECal = Truth;
    const TAutoCalibrationResult r =
        AutoCalibrate(AutoCalibrationInputOf(*sample, NaturalReferenceLines(), '?'));
    ASSERT_TRUE(r.Ok);
    const std::vector<QStringList> rows = AutoCalibrationRows(r, '?');
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[6][0], "K-40");
    EXPECT_EQ(rows[6][1], "1460?8");
    EXPECT_EQ(rows[6][6], "energy and width");
    EXPECT_EQ(rows[2][1], "583?2");
    // The channel with its uncertainty.
    EXPECT_TRUE(
        QRegularExpression(QString::fromUtf8("^[0-9]+\\?[0-9]{2} \u00b1 [0-9]+\\?[0-9]{2}$"))
            .match(rows[6][2])
            .hasMatch())
        << rows[6][2].toStdString();
    for (const QString& line : AutoCalibrationSummary(r, '?')) {
        EXPECT_FALSE(line.contains(QRegularExpression("[0-9]\\.[0-9]"))) << line.toStdString();
    }
}

TEST(AutoCalibrationLines, SetsAndListsGiveTheirLines) {
    EXPECT_EQ(NaturalReferenceLines().size(), 9u);
    EXPECT_EQ(SourceReferenceLines().size(), 5u);
    TPeakList list{};
    AddPeak(list, PeakLine("Cs137", 662, 85));
    AddPeak(list, PeakLine("K40", 1461, 10.7f));
    const std::vector<TReferenceLine> fromList = PeakListReferenceLines(list);
    ASSERT_EQ(fromList.size(), 2u);
    EXPECT_EQ(fromList[1].Name, "K40");
    EXPECT_EQ(fromList[1].Energy, 1461);
    auto library = std::make_unique<TNuclideList>();
    library->Size = 3;
    library->Peak[0] = PeakLine("Cs137", 662, 85);
    library->Peak[1] = PeakLine("Ba137", 662, 1);
    library->Peak[2] = PeakLine("K40", 1461, 10.7f);
    const std::vector<TReferenceLine> fromLibrary = LibraryReferenceLines(*library);
    ASSERT_EQ(fromLibrary.size(), 2u); // each energy once, the first name
    EXPECT_EQ(fromLibrary[0].Name, "Cs137");
}

TEST(AutoCalibrationSearch, FindsEveryIsolatedLineAndNothingOnAContinuum) {
    auto continuum = NaturalSpectrum({});
    std::vector<double> counts(continuum->Sample.Spectrum.Channel,
                               continuum->Sample.Spectrum.Channel + 1024);
    EXPECT_TRUE(SearchPeaks(counts).empty());
    auto lines = NaturalSpectrum({{"K-40", 1460.8}, {"Tl-208", 2614.5}, {"Pb-214", 351.9}});
    counts.assign(lines->Sample.Spectrum.Channel, lines->Sample.Spectrum.Channel + 1024);
    const std::vector<TSearchPeak> peaks = SearchPeaks(counts);
    ASSERT_EQ(peaks.size(), 3u);
    EXPECT_NEAR(peaks[0].Position, ChannelOf(Truth, 351.9), 1.0);
    EXPECT_NEAR(peaks[2].Position, ChannelOf(Truth, 2614.5), 1.0);
    EXPECT_TRUE(SearchPeaks({}).empty());
    EXPECT_TRUE(SearchPeaks(std::vector<double>(5000, 1e30)).empty());
}

} // namespace
