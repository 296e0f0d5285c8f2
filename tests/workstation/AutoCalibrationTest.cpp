// The automatic energy and peak-width calibration on whole samples: the
// examples, whose true calibration they carry, the measured spectra beside
// the repository, and the operation that gives a sample its result.
#include "calibration/AutoCalibration.h"
#include "library/PeakListFile.h"
#include "workstation/Workstation.h"

#ifdef ZK_HAVE_EXAMPLE_MODEL
#include "ExampleSpectra.h"
#endif

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

const QDir Examples(QStringLiteral(ZK_EXAMPLES_DIR));

double ChannelOf(const TEnergyCalibration& e, double energy) {
    const double c0 = e.C0, c1 = e.C1, c2 = e.C2, c3 = e.C3;
    return ((c3 * energy + c2) * energy + c1) * energy + c0;
}

[[maybe_unused]] const TAutoLine* LineAt(const TAutoCalibrationResult& r, double energy) {
    for (const TAutoLine& l : r.Lines) {
        if (std::abs(l.Energy - energy) < 0.05) {
            return &l;
        }
    }
    return nullptr;
}

// The ROI evaluations of the measured sample with its own peak list.
std::vector<TPeakReport> Evaluations(TWorkstation& session) {
    TAnalysisOptions options;
    options.Selected = 0;
    return session.Analyse(options).Peaks;
}

[[maybe_unused]] int Measured(const std::vector<TPeakReport>& peaks) {
    return static_cast<int>(std::count_if(peaks.begin(), peaks.end(), [](const TPeakReport& p) {
        return p.Code && *p.Code == RoiPeakFound;
    }));
}

// --- Examples -------------------------------------------------------------------

struct TExampleCase {
    std::string Name;
    std::string File;
    bool KeepCalibration = true; // false: the calibration is zeroed first
};

// ctest lists the case by its name.
void PrintTo(const TExampleCase& c, std::ostream* os) {
    *os << c.Name;
}

class ExampleCalibration : public ::testing::TestWithParam<TExampleCase> {};

// The standard deviation, in channels, of the fitted calibration at
// `energy` that the positions' uncertainties give: the weighted least
// squares through the lines used, of the result's degree.
double CalibrationUncertainty(const TAutoCalibrationResult& r, double energy) {
    const int m = r.EnergyDegree + 1;
    std::vector<std::vector<double>> a(m, std::vector<double>(2 * m, 0.0));
    for (const TAutoLine& l : r.Lines) {
        if (!l.UsedForEnergy) {
            continue;
        }
        const double w = 1 / (l.Uncertainty * l.Uncertainty + 0.0025);
        for (int i = 0; i < m; ++i) {
            for (int k = 0; k < m; ++k) {
                a[i][k] += w * std::pow(l.Energy / 1000, i + k);
            }
        }
    }
    // The inverse by Gauss-Jordan elimination.
    for (int i = 0; i < m; ++i) {
        a[i][m + i] = 1;
    }
    for (int c = 0; c < m; ++c) {
        int pivot = c;
        for (int r2 = c + 1; r2 < m; ++r2) {
            pivot = std::abs(a[r2][c]) > std::abs(a[pivot][c]) ? r2 : pivot;
        }
        std::swap(a[c], a[pivot]);
        const double d = a[c][c];
        for (double& v : a[c]) {
            v /= d;
        }
        for (int r2 = 0; r2 < m; ++r2) {
            if (r2 != c) {
                const double f = a[r2][c];
                for (int k = 0; k < 2 * m; ++k) {
                    a[r2][k] -= f * a[c][k];
                }
            }
        }
    }
    double variance = 0;
    for (int i = 0; i < m; ++i) {
        for (int k = 0; k < m; ++k) {
            variance += std::pow(energy / 1000, i) * a[i][m + k] * std::pow(energy / 1000, k);
        }
    }
    return std::sqrt(std::max(0.0, variance));
}

TEST_P(ExampleCalibration, FitsTheTrueCalibrationAndResolution) {
    const TExampleCase& c = GetParam();
    auto session = std::make_unique<TWorkstation>();
    ASSERT_TRUE(session->OpenSample(Examples.filePath(QString::fromStdString(c.File))).Ok());
    auto sample = std::make_unique<TSampleFile>(session->State().MeasuredSample);
    const TEnergyCalibration truth = sample->Calibration.ECal;
    if (!c.KeepCalibration) {
        sample->Calibration.ECal = {};
        ASSERT_FALSE(HasUsableEnergyCalibration(*sample));
    }
    const TAutoCalibrationResult r =
        AutoCalibrate(AutoCalibrationInputOf(*sample, NaturalReferenceLines()));
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    EXPECT_EQ(r.MatchedByPattern, !c.KeepCalibration);
    int found = 0;
    for (const TAutoLine& l : r.Lines) {
        if (!l.Found) {
            continue;
        }
        ++found;
        // Without the counting noise the fit is within 0.2 channel (see
        // NoiselessExample); with it, within three standard deviations of
        // what the counting statistics leave.
        const double expected = ChannelOf(truth, l.Energy);
        const double sigma = CalibrationUncertainty(r, l.Energy);
        std::cout << c.Name << " " << l.Energy << " keV: fit - truth "
                  << ChannelOf(r.ECal, l.Energy) - expected << " channels, statistics " << sigma
                  << "\n";
        EXPECT_NEAR(ChannelOf(r.ECal, l.Energy), expected, std::max(0.2, 3 * sigma))
            << l.Name.toStdString() << " " << l.Energy;
    }
    EXPECT_GE(found, 6);
    // The model's resolution: 7 % FWHM at 662 keV.
    EXPECT_NEAR(r.Resolution, 7.0, 1.5);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleCalibration,
                         ::testing::Values(TExampleCase{"Soil4096", "Soil_4096.vtb", true},
                                           TExampleCase{"Soil1024", "Soil_1024.vtb", true},
                                           TExampleCase{"Soil1024Uncalibrated", "Soil_1024.vtb",
                                                        false}),
                         [](const auto& info) { return info.param.Name; });

#ifdef ZK_HAVE_EXAMPLE_MODEL
// The examples' expected counts without the counting noise: what is left
// of the calibration's error is the method's own (neighbouring lines the set
// does not name, the continuum under the peaks), and it stays within 0.2
// channel of the truth at every line of the set.
class NoiselessExample : public ::testing::TestWithParam<std::string> {};

TEST_P(NoiselessExample, FitsTheTrueCalibrationWithinAFifthOfAChannel) {
    TExampleMeasurement m = GetParam() == "Soil4096" ? Soil4096Example() : Soil1024Example();
    m.Noise = false;
    auto sample = std::make_unique<TSampleFile>(MakeExampleSample(m));
    const TEnergyCalibration truth = sample->Calibration.ECal;
    const TAutoCalibrationResult r =
        AutoCalibrate(AutoCalibrationInputOf(*sample, NaturalReferenceLines()));
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    for (const TAutoLine& l : r.Lines) {
        const double expected = ChannelOf(truth, l.Energy);
        EXPECT_NEAR(ChannelOf(r.ECal, l.Energy), expected, 0.2)
            << l.Name.toStdString() << " " << l.Energy;
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, NoiselessExample, ::testing::Values("Soil4096", "Soil1024"),
                         [](const auto& info) { return std::string(info.param); });
#endif

// Energies (keV) of every line the example generator puts into a soil
// spectrum, and its resolution: 7 % FWHM at 662 keV, as the square root of
// the energy.
constexpr double GeneratedLines[] = {
    1460.822, 186.211,  241.997,  295.224,  351.932,  609.312,  665.453, 768.356, 934.061,
    1120.287, 1238.111, 1377.669, 1729.595, 1764.494, 1847.420, 2204.21, 2447.86, 143.76,
    185.720,  238.632,  300.087,  338.320,  463.004,  727.330,  794.947, 911.204, 964.766,
    968.971,  1588.19,  510.77,   583.187,  860.557,  2614.511, 661.657};

double SigmaKeV(double energy) {
    return 0.07 * 661.657 * std::sqrt(energy / 661.657) / 2.3548;
}

TEST(ExampleCalibration, IsolatedLinesOfSoil4096MeasureTheirOwnWidth) {
    auto session = std::make_unique<TWorkstation>();
    ASSERT_TRUE(session->OpenSample(Examples.filePath("Soil_4096.vtb")).Ok());
    const TAutoCalibrationResult r = AutoCalibrate(
        AutoCalibrationInputOf(session->State().MeasuredSample, NaturalReferenceLines()));
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    session->TakeAutoCalibration(r.ECal, r.WCal);
    const std::vector<TPeakReport> peaks = Evaluations(*session);
    const TPeakList list = session->State().MeasuredSample.PeakList;
    int isolated = 0;
    for (const TPeakReport& p : peaks) {
        const double energy = list.Peak[p.Index].Energy;
        const bool alone =
            std::none_of(std::begin(GeneratedLines), std::end(GeneratedLines), [&](double e) {
                return std::abs(e - energy) > 1 && std::abs(e - energy) < 2 * SigmaKeV(energy);
            });
        if (!alone) {
            continue;
        }
        ++isolated;
        ASSERT_TRUE(p.Code.has_value());
        const double ratio = p.Roi.SigmaFound / p.Roi.ExpectedWidth;
        std::cout << "Soil_4096 " << energy << " keV: code " << int(*p.Code) << ", R " << ratio
                  << "\n";
        EXPECT_EQ(*p.Code, RoiPeakFound) << energy;
        EXPECT_GE(ratio, 0.9) << energy;
        EXPECT_LE(ratio, 1.1) << energy;
    }
    EXPECT_GE(isolated, 3); // K-40, Bi-214 1120 and Tl-208 2614 at least
}

// --- The operation ---------------------------------------------------------------

TEST(TakeAutoCalibration, DoesWhatTheToolsOkDoesWithItsOwnOrigin) {
    // The same calibration through the tool's OK and through the automatic
    // calibration leaves the same state but for the origin.
    auto viaTool = std::make_unique<TWorkstation>();
    auto viaAuto = std::make_unique<TWorkstation>();
    for (TWorkstation* s : {viaTool.get(), viaAuto.get()}) {
        ASSERT_TRUE(s->OpenSample(Examples.filePath("Soil_1024.vtb")).Ok());
    }
    const TEnergyCalibration ecal{1.5f, 0.3f, 2e-6f, 1e-10f};
    const TPeakWidthCalibration wcal{2.5f, 0.01f, 1e-6f};
    auto calibrated = std::make_unique<TSampleFile>(viaTool->State().MeasuredSample);
    calibrated->Calibration.ECal = ecal;
    calibrated->Calibration.WCal = wcal;
    calibrated->CalibrationType = 0;
    const TCommandResult tool = viaTool->TakeToolCalibration(*calibrated);
    const TCommandResult automatic = viaAuto->TakeAutoCalibration(ecal, wcal);

    EXPECT_TRUE(automatic.Ok());
    EXPECT_EQ(automatic.Refresh, TRefresh::PeakSelection);
    EXPECT_EQ(automatic.Refresh, tool.Refresh);
    EXPECT_EQ(automatic.Messages, tool.Messages);
    const TAnalysisState& a = viaAuto->State();
    const TAnalysisState& t = viaTool->State();
    EXPECT_EQ(std::memcmp(&a.MeasuredSample, &t.MeasuredSample, sizeof(TSampleFile)), 0);
    EXPECT_EQ(a.DoubletResults.Valid, t.DoubletResults.Valid);
    EXPECT_EQ(a.TrapezoidResults.Valid, t.TrapezoidResults.Valid);
    EXPECT_EQ(a.EWCalOrigin, QStringLiteral("automatic calibration"));
    EXPECT_EQ(t.EWCalOrigin, QStringLiteral("edited by user"));
    EXPECT_EQ(a.EfficiencyOrigin, t.EfficiencyOrigin);
    EXPECT_EQ(a.PeakListOrigin, t.PeakListOrigin);
    EXPECT_EQ(a.SampleOrigin, t.SampleOrigin);
}

// --- Measured spectra --------------------------------------------------------------

struct TRealCase {
    std::string Name;
    std::string File;
    bool Sources = false;        // the check-source lines instead of the natural ones
    double K40 = 0;              // channel the data set's description gives
    double Tl208 = 0;            // 0: not in the spectrum
    std::vector<double> Visible; // lines of the natural peak list it lists as visible
    double WorstResolution = 9;  // FWHM % at 662 keV; a NaI detector has 6 to 9 %
};

// ctest lists the case by its name.
void PrintTo(const TRealCase& c, std::ostream* os) {
    *os << c.Name;
}

class RealSpectra : public ::testing::TestWithParam<TRealCase> {};

TEST_P(RealSpectra, FindsTheLinesAndTheAnalysisMeasuresThem) {
#ifndef ZK_REAL_DATA_DIR
    GTEST_SKIP() << "the measured spectra (shared/data/real beside the repository) are not in "
                    "this checkout";
#else
    const TRealCase& c = GetParam();
    const QDir dir(QStringLiteral(ZK_REAL_DATA_DIR));
    const QString file = dir.filePath(QString::fromStdString(c.File));
    const std::vector<TReferenceLine> lines =
        c.Sources ? SourceReferenceLines() : NaturalReferenceLines();

    // Calibrated as imported, with the file's calibration or none.
    auto fresh = std::make_unique<TWorkstation>();
    ASSERT_TRUE(fresh->ImportSpectrum(file, '.').Ok());
    const TAutoCalibrationResult r =
        AutoCalibrate(AutoCalibrationInputOf(fresh->State().MeasuredSample, lines));
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    const TAutoLine* k40 = LineAt(r, 1460.8);
    ASSERT_TRUE(k40 && k40->Found);
    EXPECT_NEAR(k40->Channel, c.K40, 0.015 * c.K40);
    if (c.Tl208 > 0) {
        const TAutoLine* tl = LineAt(r, 2614.5);
        ASSERT_TRUE(tl && tl->Found);
        EXPECT_NEAR(tl->Channel, c.Tl208, 0.015 * c.Tl208);
    }
    EXPECT_GE(r.Resolution, 5.0);
    EXPECT_LE(r.Resolution, c.WorstResolution);

    // Analysed as a user would: imported into the soil example (its
    // efficiency and weight) with the natural peak list.
    auto session = std::make_unique<TWorkstation>();
    ASSERT_TRUE(session->OpenSample(Examples.filePath("Soil_1024.vtb")).Ok());
    ASSERT_TRUE(session->ImportSpectrum(file, '.').Ok());
    TPeakList natural{};
    ASSERT_TRUE(ReadPeakListFile(Examples.filePath("Natural.gpl"), natural).isEmpty());
    session->ReplacePeakList(natural, QStringLiteral("Natural.gpl"));
    const std::vector<TPeakReport> before = Evaluations(*session);
    session->TakeAutoCalibration(r.ECal, r.WCal);
    const std::vector<TPeakReport> after = Evaluations(*session);
    int visibleMeasured = 0;
    for (const TPeakReport& p : after) {
        const double energy = natural.Peak[p.Index].Energy;
        const bool visible = std::any_of(c.Visible.begin(), c.Visible.end(),
                                         [&](double e) { return std::abs(e - energy) < 1; });
        visibleMeasured += visible && p.Code && *p.Code == RoiPeakFound ? 1 : 0;
    }
    std::cout << c.Name << ": lines measured before " << Measured(before) << ", after "
              << Measured(after) << " (of the visible " << visibleMeasured << "/"
              << c.Visible.size() << "); resolution at 662 keV " << r.Resolution << " %\n";
    EXPECT_GE(2 * visibleMeasured, static_cast<int>(c.Visible.size()));
    EXPECT_GE(Measured(after), Measured(before));
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Measured, RealSpectra,
    ::testing::Values(
        TRealCase{"LeadShieldBackground", "background_spectrum.spe", false, 469, 814, {1461, 2615}},
        TRealCase{"Loess",
                  "calibration_spectrum.spe",
                  false,
                  477,
                  822,
                  {239, 352, 583, 609, 911, 969, 1120, 1461, 1765, 2615}},
        TRealCase{"Nievenheim",
                  "Nievenheim_DORNIE_1.spe",
                  false,
                  464,
                  799,
                  {239, 352, 609, 911, 969, 1120, 1461, 1765, 2615}},
        // The check sources reach up to 1461 keV only: the channels are checked.
        TRealCase{"CsCoSources", "digibase_5min_30_1.spe", true, 229, 0, {}},
        TRealCase{"CsCoNatural", "digibase_5min_30_1.spe", false, 229, 400, {1461, 1765, 2615}},
        // A custom detector whose resolution its source calls poor.
        TRealCase{"NaiBackground", "nai_detector.spe", false, 721, 0, {609, 1120, 1461, 1765}, 16}),
    [](const auto& info) { return info.param.Name; });

} // namespace
