// "Import" of SPE and CSV spectra: counts, live time, the energy calibration
// turned into channels of the energy, and what the measured sample keeps.
#include "PackedField.h"
#include "SampleFixtures.h"
#include "SessionFixtures.h"
#include "TestHelpers.h"

#include "analysis/CalibrationFunctions.h"
#include "core/NumberFormat.h"
#include "core/SpectrumTextFile.h"
#include "workstation/Workstation.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Tests for ImportSpectrum, which reads SPE and CSV spectra into the session's measured sample.
// The checks cover counts, live time, comment and the file's energy polynomial, which is turned
// into a calibration that maps energy back to channel. Before each test the fixture opens a
// 1024-channel test sample with CalibrationType 0. Each spectrum is written to the same s.spe in a
// temporary folder, so every import in a test overwrites the previous file. Roundtrip checks a
// converted calibration by sending the file's energy of a channel through the imported cubic.
// Tests that expect a refusal compare the whole measured sample byte for byte. The parameterised
// tests on measured files run only when ZK_REAL_DATA_DIR is defined.
class ForeignImport : public ::testing::Test {
protected:
    // Holds s.spe and the saved calibration files; QTemporaryDir removes the folder when the
    // fixture is destroyed.
    QTemporaryDir Dir;
    TWorkstation Session;

    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        TSampleFile sample = *MakeTestSample(1024, 5);
        // CalibrationType starts at 0 so the tests can see that an import into a valid sample
        // leaves it at 0, while an import into an invalid sample sets it to 1.
        sample.CalibrationType = 0;
        OpenMeasured(Session, sample);
    }

    // The measured sample as it is, but not valid.
    void OpenNotValid() {
        // Copies the current measured sample, so only Valid differs when it is reopened under
        // invalid.vtb.
        TSampleFile sample = Session.State().MeasuredSample;
        sample.Valid = 0;
        OpenMeasured(Session, sample, QStringLiteral("invalid.vtb"));
    }

    // The measured sample's own calibrations saved and opened again, so that
    // their origins are "own.ewcal" and "own.rcal".
    void OpenOwnCalibrations() {
        // Saving and then reopening each calibration makes the session record the file name as its
        // origin; the extension decides whether the energy/width or the efficiency calibration is
        // handled.
        for (const QString& name : {QStringLiteral("own.ewcal"), QStringLiteral("own.rcal")}) {
            const QString path = Dir.filePath(name);
            const bool energy = name.endsWith(QLatin1String(".ewcal"));
            ASSERT_TRUE(energy ? Session.SaveEWCal(path).Ok() : Session.SaveRCal(path).Ok());
            ASSERT_TRUE(energy ? Session.OpenEWCal(path).Ok() : Session.OpenRCal(path).Ok());
        }
    }

    // Every call overwrites the same s.spe, because QIODevice::WriteOnly truncates; the origin
    // tests depend on that name. EXPECT is used because ASSERT cannot return from a function that
    // returns a value.
    QString Write(const std::string& text) {
        const QString path = Dir.filePath(QStringLiteral("s.spe"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), static_cast<qint64>(text.size()));
        return path;
    }

    // The channel the imported calibration gives for the energy of `channel`
    // under the file's polynomial `e`.
    double Roundtrip(const std::array<double, 3>& e, double channel) const {
        const TEnergyCalibration c = Session.State().MeasuredSample.Calibration.ECal;
        // Horner form of e0 + e1·ch + e2·ch². For example, with -12 3 0 and channel 10 the energy
        // is 18 keV.
        const double x = e[0] + channel * (e[1] + channel * e[2]);
        // The imported cubic in energy should give the channel back: with C0 = 4 and C1 = 1/3, an
        // energy of 18 gives 4 + 6 = 10.
        return c.C0 + x * (c.C1 + x * (static_cast<double>(c.C2) + x * c.C3));
    }
};

// Builds an SPE text with spec ID "Drum 7", a live time of 300 (the first of "300 310"), channels
// 0..channels-1 whose counts are i % 17, and a three-coefficient MCA_CAL in keV.
std::string SpeWithCalibration(const std::string& mcaCal, int channels = 1024) {
    std::string text =
        "$SPEC_ID:\nDrum 7\n$MEAS_TIM:\n300 310\n$DATA:\n0 " + std::to_string(channels - 1) + "\n";
    for (int i = 0; i < channels; ++i) {
        // Channel 16 gets a count of 16, which several tests check.
        text += std::to_string(i % 17) + "\n";
    }
    // The coefficients are given as text, so a test can pass exponent forms such as 1.0E-004
    // exactly as an SPE file writes them.
    return text + "$MCA_CAL:\n3\n" + mcaCal + " keV\n";
}

TEST_F(ForeignImport, StraightLineConvertsExactlyAndKeepsTheValidSamplesCalibrations) {
    const TSampleFile before = Session.State().MeasuredSample;
    // E = -12 + 3·ch inverts exactly to ch = 4 + E/3, so the expected result is C0 = 4, C1 = 1/3
    // and C2 = 0, with no message.
    const TCommandResult r = Session.ImportSpectrum(Write(SpeWithCalibration("-12 3 0")), '.');
    ASSERT_TRUE(r.Ok()) << r.MessageText().toStdString();
    EXPECT_TRUE(r.Messages.isEmpty());
    const TSampleFile& s = Session.State().MeasuredSample;
    EXPECT_FLOAT_EQ(FieldValue(s.Calibration.ECal.C0), 4.0f);
    EXPECT_FLOAT_EQ(FieldValue(s.Calibration.ECal.C1), 1.0f / 3);
    EXPECT_EQ(FieldValue(s.Calibration.ECal.C2), 0);
    // A valid sample keeps its width and efficiency calibrations unchanged, byte for byte.
    EXPECT_EQ(std::memcmp(&s.Calibration.WCal, &before.Calibration.WCal, sizeof s.Calibration.WCal),
              0);
    EXPECT_EQ(std::memcmp(&s.Calibration.RCal, &before.Calibration.RCal, sizeof s.Calibration.RCal),
              0);
    EXPECT_EQ(+s.CalibrationType, 0);
    // SampleInterval takes the first number of MEAS_TIM, and the weight is set to 1.
    EXPECT_EQ(FieldValue(s.Sample.Parameter.SampleInterval), 300u);
    EXPECT_EQ(FieldValue(s.Sample.Parameter.Weight), 1.0f);
    EXPECT_EQ(FieldValue(s.Sample.Spectrum.Channel[16]), 16.0f);
    EXPECT_EQ(CommentToText(s), "Drum 7");
    EXPECT_EQ(r.Comment, std::optional<QString>(QStringLiteral("Drum 7"))); // the edit shows it
}

TEST_F(ForeignImport, CurvedCalibrationHitsEveryChannelWithinATenth) {
    // The same coefficients as the text below, as doubles, so Roundtrip can compute each channel's
    // energy.
    const std::array<double, 3> e{-10, 3.1, 0.0001};
    const TCommandResult r =
        Session.ImportSpectrum(Write(SpeWithCalibration("-10 3.1 1.0E-004")), '.');
    ASSERT_TRUE(r.Ok());
    EXPECT_TRUE(r.Messages.isEmpty());
    // Every channel is checked, not a sample of them, because the fitted cubic can drift at either
    // end.
    for (int ch = 0; ch < 1024; ++ch) {
        ASSERT_NEAR(Roundtrip(e, ch), ch, 0.1) << ch;
    }
}

TEST_F(ForeignImport, CalibrationTheCubicCannotFollowIsTakenAndNamed) {
    // Energy as the square of the channel: its channel is a square root,
    // which no cubic of the energy follows to a tenth of a channel.
    const TCommandResult r = Session.ImportSpectrum(Write(SpeWithCalibration("0 0.01 0.002")), '.');
    ASSERT_TRUE(r.Ok());
    // The import still succeeds; only a message reports how far the channels are off.
    EXPECT_NE(r.MessageText().indexOf("channels off the file's"), -1)
        << r.MessageText().toStdString();
}

TEST_F(ForeignImport, InvalidSampleGetsTheDefaultWidthAndEfficiency) {
    OpenNotValid();
    ASSERT_TRUE(Session.ImportSpectrum(Write(SpeWithCalibration("-12 3 0")), '.').Ok());
    const TSampleFile& s = Session.State().MeasuredSample;
    // An invalid sample becomes valid and takes CalibrationType 1, with the default width W0 and
    // efficiency Ecut.
    EXPECT_EQ(+s.Valid, 1);
    EXPECT_EQ(+s.CalibrationType, 1);
    EXPECT_FLOAT_EQ(FieldValue(s.Calibration.WCal.W0), 0.26128f);
    EXPECT_FLOAT_EQ(FieldValue(s.Calibration.RCal.Ecut), 662.0f);
}

TEST_F(ForeignImport, MissingCalibrationKeepsTheSamplesAndSaysSo) {
    const TEnergyCalibration before = Session.State().MeasuredSample.Calibration.ECal;
    // Three zero coefficients mean the file has no calibration: the import succeeds, says so, and
    // keeps the sample's own energy calibration.
    const TCommandResult r = Session.ImportSpectrum(Write(SpeWithCalibration("0 0 0")), '.');
    ASSERT_TRUE(r.Ok());
    EXPECT_NE(r.MessageText().indexOf("no energy calibration"), -1);
    const TEnergyCalibration after = Session.State().MeasuredSample.Calibration.ECal;
    EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
}

TEST_F(ForeignImport, OriginsNameTheFileForWhatItChanged) {
    OpenOwnCalibrations();
    // No calibration in the file, a valid sample: every calibration stays.
    ASSERT_TRUE(Session.ImportSpectrum(Write(SpeWithCalibration("0 0 0")), '.').Ok());
    EXPECT_EQ(Session.State().EWCalOrigin, QStringLiteral("own.ewcal"));
    EXPECT_EQ(Session.State().EfficiencyOrigin, QStringLiteral("own.rcal"));
    // The file's energy calibration: its name, the efficiency stays.
    ASSERT_TRUE(Session.ImportSpectrum(Write(SpeWithCalibration("-12 3 0")), '.').Ok());
    EXPECT_EQ(Session.State().EWCalOrigin, QStringLiteral("s.spe"));
    EXPECT_EQ(Session.State().EfficiencyOrigin, QStringLiteral("own.rcal"));
    // A sample that was not valid gets the default calibrations: both name it.
    OpenNotValid();
    OpenOwnCalibrations();
    ASSERT_TRUE(Session.ImportSpectrum(Write(SpeWithCalibration("0 0 0")), '.').Ok());
    EXPECT_EQ(Session.State().EWCalOrigin, QStringLiteral("s.spe"));
    EXPECT_EQ(Session.State().EfficiencyOrigin, QStringLiteral("s.spe"));
}

TEST_F(ForeignImport, CalibrationThatCannotBeConvertedChangesNothing) {
    // In the first case the energy never changes with the channel. In the second the slope -1 +
    // 0.0002·ch stays negative below channel 5000. In the third the energy peaks at channel 50.
    // Each one must fail, name the energy calibration, and leave the measured sample unchanged.
    for (const std::string cal : {"5 0 0", "5 -1 0.0001", "0 1 -0.01"}) {
        const TSampleFile before = Session.State().MeasuredSample;
        const TCommandResult r = Session.ImportSpectrum(Write(SpeWithCalibration(cal)), '.');
        EXPECT_EQ(r.Status, CommandFailed) << cal;
        EXPECT_NE(r.MessageText().indexOf("energy calibration"), -1) << cal;
        EXPECT_EQ(std::memcmp(&Session.State().MeasuredSample, &before, sizeof before), 0) << cal;
    }
}

TEST_F(ForeignImport, ChannelsBeyondTheSampleAreReported) {
    // 4100 channels are four more than the sample can hold: the import succeeds, Size is capped at
    // MaxChannels, and the message counts the dropped channels.
    const TCommandResult r = Session.ImportSpectrum(Write(SpeWithCalibration("0 1 0", 4100)), '.');
    ASSERT_TRUE(r.Ok());
    EXPECT_NE(r.MessageText().indexOf("the counts of 4 channels beyond"), -1);
    EXPECT_EQ(FieldValue(Session.State().MeasuredSample.Sample.Spectrum.Size), MaxChannels);
}

// "Energy, Data" CSV: the energy of each channel's lower edge, then its count.
std::string EnergyDataCsv(const std::vector<double>& counts, const std::array<double, 3>& e,
                          int significantDigits) {
    // The header line makes the first column energies; the energy is written with the given number
    // of significant digits, and the count in FormatGeneral's default form.
    std::string text = "Energy, Data\n";
    for (std::size_t ch = 0; ch < counts.size(); ++ch) {
        const double x = static_cast<double>(ch);
        text += FormatGeneral(e[0] + x * (e[1] + x * e[2]), '.', significantDigits) + ", " +
                FormatGeneral(counts[ch], '.') + "\n";
    }
    return text;
}

// The energy of `channel` under the imported straight-line calibration.
double ImportedEnergy(const TSampleFile& s, double channel) {
    // Inverts the straight line channel = C0 + C1·E to E = (channel - C0) / C1; C2 and C3 are not
    // used.
    const TEnergyCalibration c = s.Calibration.ECal;
    return (channel - static_cast<double>(c.C0)) / static_cast<double>(c.C1);
}

TEST_F(ForeignImport, EnergyDataCsvBecomesCountsAndAnExactStraightLine) {
    std::vector<double> counts;
    for (int i = 0; i < 1024; ++i) {
        counts.push_back(i % 17);
    }
    // Decimal energies, and whole numbers 0, 3, 6, ... that are energies
    // too, not channel numbers with the counts on every third one.
    for (const std::array<double, 3> e : {std::array<double, 3>{-12.5, 3.25, 0}, {0, 3, 0}}) {
        // Fifteen significant digits keep the decimal energies close enough for the 0.001 keV
        // checks below.
        const TCommandResult r = Session.ImportSpectrum(Write(EnergyDataCsv(counts, e, 15)), '.');
        ASSERT_TRUE(r.Ok()) << r.MessageText().toStdString();
        EXPECT_TRUE(r.Messages.isEmpty()) << r.MessageText().toStdString();
        const TSampleFile& s = Session.State().MeasuredSample;
        ASSERT_EQ(FieldValue(s.Sample.Spectrum.Size), 1024);
        EXPECT_EQ(FieldValue(s.Sample.Spectrum.Channel[16]), 16.0f);
        // A CSV whose energies lie on a straight line must give a pure straight line back, with C2
        // and C3 both zero.
        EXPECT_EQ(FieldValue(s.Calibration.ECal.C2), 0);
        EXPECT_EQ(FieldValue(s.Calibration.ECal.C3), 0);
        // The first channel, one in the middle and the last, each compared within a thousandth of
        // a keV.
        for (const int ch : {0, 100, 1023}) {
            EXPECT_NEAR(ImportedEnergy(s, ch), e[0] + ch * e[1], 0.001) << ch;
        }
    }
}

TEST_F(ForeignImport, EnergiesNoCubicFollowsAreTakenAndNamed) {
    // A wave of 2 keV about a straight line: about two thirds of a channel.
    std::string text = "Energy,Counts\n";
    for (int ch = 0; ch < 64; ++ch) {
        // 3·ch + 2·sin(ch/4) for 64 rows, each with a count of 1; 2 keV against a slope of 3 keV
        // per channel is the two thirds of a channel in the comment above.
        text += FormatGeneral(3 * ch + 2 * std::sin(ch / 4.0), '.') + ",1\n";
    }
    const TCommandResult r = Session.ImportSpectrum(Write(text), '.');
    ASSERT_TRUE(r.Ok()) << r.MessageText().toStdString();
    EXPECT_NE(r.MessageText().indexOf("follow no cubic of the channel"), -1)
        << r.MessageText().toStdString();
}

TEST_F(ForeignImport, AmbiguousCsvIsRefusedAndChangesNothing) {
    const TSampleFile before = Session.State().MeasuredSample;
    const TCommandResult r = Session.ImportSpectrum(Write("20,5\n21,7\n22,9\n"), '.');
    EXPECT_EQ(r.Status, CommandFailed);
    EXPECT_NE(r.MessageText().indexOf("s.spe, line 1: the first column may be channel numbers "
                                      "from 20 or energies"),
              -1)
        << r.MessageText().toStdString();
    EXPECT_EQ(std::memcmp(&Session.State().MeasuredSample, &before, sizeof before), 0);
}

// --- Measured spectra --------------------------------------------------------

struct RealCase {
    // Base name of the JSON description next to the spectrum; the instantiation's name lambda also
    // uses it as the test name.
    std::string Name; // of the JSON
    std::string File;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const RealCase& c, std::ostream* os) {
    *os << c.Name;
}

// Adds a RealCase parameter to the ForeignImport fixture, so every case starts from the same
// opened sample and temporary folder.
class RealSpectrum : public ForeignImport, public ::testing::WithParamInterface<RealCase> {};

TEST_P(RealSpectrum, ImportsWhatItsDescriptionStates) {
#ifndef ZK_REAL_DATA_DIR
    GTEST_SKIP() << "the measured spectra are not in this checkout";
#else
    const QDir dir(QStringLiteral(ZK_REAL_DATA_DIR));
    QFile json(dir.filePath(QString::fromStdString(GetParam().Name + ".json")));
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    const QJsonObject o = QJsonDocument::fromJson(json.readAll()).object();
    // Taken before the import, for the case where the file has no calibration and this one must
    // survive.
    const TEnergyCalibration before = Session.State().MeasuredSample.Calibration.ECal;

    const TCommandResult r =
        Session.ImportSpectrum(dir.filePath(QString::fromStdString(GetParam().File)), '.');
    ASSERT_TRUE(r.Ok()) << r.MessageText().toStdString();
    const TSampleFile& s = Session.State().MeasuredSample;
    const QJsonArray counts = o["counts"].toArray();
    // Count and every channel value must match the JSON; the live time is compared after rounding
    // to whole seconds.
    ASSERT_EQ(FieldValue(s.Sample.Spectrum.Size), counts.size());
    for (qsizetype i = 0; i < counts.size(); ++i) {
        ASSERT_EQ(FieldValue(s.Sample.Spectrum.Channel[i]), counts[i].toDouble()) << i;
    }
    EXPECT_EQ(FieldValue(s.Sample.Parameter.SampleInterval),
              std::lround(o["live_time_s"].toDouble()));

    const QJsonArray c = o["energy_calibration"].toObject()["coefficients"].toArray();
    bool calibrated = false;
    // Any nonzero coefficient counts as a calibration, just as only "0 0 0" means none in the SPE
    // tests above.
    for (const QJsonValue v : c) {
        calibrated = calibrated || v.toDouble() != 0;
    }
    if (calibrated) {
        const std::array<double, 3> e{c[0].toDouble(), c[1].toDouble(), c[2].toDouble()};
        // Every seventh channel, to keep a long spectrum quick while still covering its whole
        // range.
        for (int ch = 0; ch < s.Sample.Spectrum.Size; ch += 7) {
            ASSERT_NEAR(Roundtrip(e, ch), ch, 0.1) << ch;
        }
    } else {
        EXPECT_NE(r.MessageText().indexOf("no energy calibration"), -1);
        EXPECT_EQ(std::memcmp(&s.Calibration.ECal, &before, sizeof before), 0);
    }
#endif
}

// The calibrated measured spectra written as "Energy, Data" CSV, as another
// program writes them: the same counts and energies come back.
class RealEnergyDataCsv : public RealSpectrum {};

// Writes each calibrated file's counts and polynomial as a CSV and imports that instead of the
// SPE.
TEST_P(RealEnergyDataCsv, ImportsTheSameCountsAndEnergies) {
#ifndef ZK_REAL_DATA_DIR
    GTEST_SKIP() << "the measured spectra are not in this checkout";
#else
    const QDir dir(QStringLiteral(ZK_REAL_DATA_DIR));
    QFile json(dir.filePath(QString::fromStdString(GetParam().Name + ".json")));
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    const QJsonObject o = QJsonDocument::fromJson(json.readAll()).object();
    const QJsonArray c = o["energy_calibration"].toObject()["coefficients"].toArray();
    // Three coefficients and a nonzero slope are needed; this is why only the calibrated files are
    // instantiated for this suite.
    ASSERT_EQ(c.size(), 3);
    ASSERT_NE(c[1].toDouble(), 0);
    const std::array<double, 3> e{c[0].toDouble(), c[1].toDouble(), c[2].toDouble()};
    std::vector<double> counts;
    for (const QJsonValue v : o["counts"].toArray()) {
        counts.push_back(v.toDouble());
    }
    // Seventeen significant digits let each energy be read back as the same double.
    const TCommandResult r = Session.ImportSpectrum(Write(EnergyDataCsv(counts, e, 17)), '.');
    ASSERT_TRUE(r.Ok()) << r.MessageText().toStdString();
    const TSampleFile& s = Session.State().MeasuredSample;
    ASSERT_EQ(FieldValue(s.Sample.Spectrum.Size), static_cast<int>(counts.size()));
    for (std::size_t i = 0; i < counts.size(); ++i) {
        ASSERT_EQ(FieldValue(s.Sample.Spectrum.Channel[i]), counts[i]) << i;
    }
    // Checks include the last channel, whose number depends on the file.
    const int last = static_cast<int>(counts.size()) - 1;
    for (const int ch : {0, 100, 500, last}) {
        EXPECT_NEAR(ImportedEnergy(s, ch), e[0] + ch * (e[1] + ch * e[2]), 0.001) << ch;
    }
#endif
}

// All five measured files; the ones without a calibration take the "no energy calibration" branch.
INSTANTIATE_TEST_SUITE_P(
    Files, RealSpectrum,
    ::testing::Values(RealCase{"gammaspec_background_lead_shield", "background_spectrum.spe"},
                      RealCase{"gammaspec_insitu_loess_weimar", "calibration_spectrum.spe"},
                      RealCase{"gammaspec_insitu_nievenheim_1", "Nievenheim_DORNIE_1.spe"},
                      RealCase{"becquerel_digibase_cs137_co60", "digibase_5min_30_1.spe"},
                      RealCase{"becquerel_nai_background", "nai_detector.spe"}),
    [](const auto& info) { return info.param.Name; });

// Only the three files with a calibration, since the CSV test asserts a nonzero slope.
INSTANTIATE_TEST_SUITE_P(
    CalibratedFiles, RealEnergyDataCsv,
    ::testing::Values(RealCase{"gammaspec_background_lead_shield", "background_spectrum.spe"},
                      RealCase{"gammaspec_insitu_loess_weimar", "calibration_spectrum.spe"},
                      RealCase{"gammaspec_insitu_nievenheim_1", "Nievenheim_DORNIE_1.spe"}),
    [](const auto& info) { return info.param.Name; });

} // namespace
