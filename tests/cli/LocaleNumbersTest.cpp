// Numbers under the language settings of real desktops. Qt sets the C
// library's locale from the environment at start, so a number formatted
// through the C library would follow LC_NUMERIC; every text here must only
// follow the separator the program chose. zkcli runs with the locale in its
// environment; the texts of the print, the dialogs and the calibration
// windows are made in this process after setting its C locale the same way.
#include "analysis/UncertaintySettings.h"
#include "calibration/CalibrationTool.h"
#include "calibration/EfficiencyCalibration.h"
#include "core/NumberFormat.h"
#include "core/SampleFiles.h"
#include "printing/PrintProtocol.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <clocale>

namespace {

struct LocaleCase {
    const char* Name;
    const char* Locale;
    char Separator; // the decimal separator Qt reports for the locale
};

// ctest lists the case by its name.
void PrintTo(const LocaleCase& c, std::ostream* os) {
    *os << c.Name;
}

const LocaleCase LocaleCases[] = {
    {.Name = "C", .Locale = "C", .Separator = '.'},
    {.Name = "German", .Locale = "de_DE.UTF-8", .Separator = ','},
    {.Name = "French", .Locale = "fr_FR.UTF-8", .Separator = ','},
    {.Name = "Swiss", .Locale = "de_CH.UTF-8", .Separator = '.'},
};

QString Examples(const char* file) {
    return QStringLiteral(ZK_EXAMPLES_DIR "/") + QLatin1String(file);
}

// `text` with every '#' replaced by the separator.
std::string WithSeparator(const char* text, char separator) {
    return QString::fromUtf8(text).replace('#', QChar(separator)).toStdString();
}

// zkcli's standard output for `args`, run in examples/ (so the uncertainty
// settings there are in force) with the locale in LC_ALL.
std::string RunZkcli(const char* locale, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", locale);
    env.insert("LANG", locale);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(ZK_EXAMPLES_DIR);
    p.start(ZKCLI_PATH, args);
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput().toStdString();
}

// Sets the process's C locale for the life of the object, as Qt does at start.
class TProcessLocale {
public:
    explicit TProcessLocale(const char* locale) : Set(std::setlocale(LC_ALL, locale) != nullptr) {}
    ~TProcessLocale() { std::setlocale(LC_ALL, "C"); }
    const bool Set;
};

class LocaleNumbersTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleNumbersTest, ReportAndJsonOfZkcliFollowOnlyTheSeparator) {
    const LocaleCase& c = GetParam();
    const QString sample = Examples("Soil_4096.vtb");
    const QString separator(QChar(c.Separator));
    // The C locale with the separator given explicitly is the reference.
    EXPECT_EQ(RunZkcli(c.Locale, {"analyse", "--detailed", sample}),
              RunZkcli("C", {"analyse", "--detailed", "--decimal-point", separator, sample}));
    const std::string report = RunZkcli(c.Locale, {"analyse", sample});
    for (const char* part :
         {"Weight: 0#50 kg", "K40, 1461keV: R: 1#21;", "Activity: 532#6 Bq/kg"}) {
        EXPECT_NE(report.find(WithSeparator(part, c.Separator)), std::string::npos) << report;
    }
    // JSON numbers never change; its report lines follow the separator.
    EXPECT_EQ(RunZkcli(c.Locale, {"analyse", "--json", sample}),
              RunZkcli("C", {"analyse", "--json", "--decimal-point", separator, sample}));
}

TEST_P(LocaleNumbersTest, PrintDialogAndCalibrationTextsFollowOnlyTheSeparator) {
    const LocaleCase& c = GetParam();
    const char sep = c.Separator;
    TSampleFile soil{}, reference{};
    QString error;
    ASSERT_TRUE(ReadSampleFile(Examples("Soil_4096.vtb"), soil, error)) << error.toStdString();
    ASSERT_TRUE(ReadSampleFile(Examples("Reference_4096.vtb"), reference, error));

    const TProcessLocale locale(c.Locale);
    ASSERT_TRUE(locale.Set) << c.Locale << " is not installed (the set-up generates it)";

    // The printed protocol.
    EXPECT_EQ(SampleLineText(soil.Sample.Parameter, sep).toStdString(),
              WithSeparator("Zel Korda SN: 1042, Sample Weight: 0#5 kg, Sample Time: 3600 sec., "
                            "ID: 2317",
                            sep));
    TUncertaintySettings settings;
    settings.UncertaintySetup = {.uScale = 0.01, .uEfficiency = 0.05, .uCurve = 0.03, .uFactor = 2};
    settings.UncertaintySetupValid = true;
    const TPeakResult result{.Activity = 532.6f, .Error = 8.2f, .Area = 1957};
    EXPECT_EQ(FormatActivityStatement(settings, false, result, sep).toStdString(),
              WithSeparator("532#6 Bq/kg +/- 16 %", sep));
    EXPECT_EQ(FormatActivityStatement(settings, true, result, sep).toStdString(),
              WithSeparator("532#6 Bq/kg", sep));

    // The uncertainty dialog's fields.
    const TUncertaintyTexts texts = UncertaintiesToTexts(settings.UncertaintySetup, sep);
    EXPECT_EQ(texts.Scale.toStdString(), WithSeparator("1#000", sep));
    EXPECT_EQ(texts.Efficiency.toStdString(), WithSeparator("5#000", sep));
    EXPECT_EQ(texts.Curve.toStdString(), WithSeparator("3#000", sep));
    EXPECT_EQ(texts.Factor.toStdString(), WithSeparator("2#000", sep));

    // The calibration tool's memo: the sample's calibration, and the
    // regressions of three points on channel = 3.2 + 0.25 E with sigma =
    // 1.5 + 0.01 channel (positions and sigmas typed with the separator).
    TCalibrationTool tool(sep);
    EXPECT_EQ(tool.PresentCalibrationMemo(soil).mid(2, 2).join('\n').toStdString(),
              WithSeparator("C0: 3#200000\nC1: 1#351350", sep));
    tool.Spectrum.Size = 1024;
    tool.Spectrum.AdcResolution = 256;
    tool.Spectrum.RefVoltage = 2000;
    for (const int energy : {100, 1000, 2000}) {
        const double channel = 3.2 + 0.25 * energy;
        tool.Points.push_back({QStringLiteral("L"), QString::number(energy),
                               QString::fromStdString(FormatGeneral(channel, sep)),
                               QString::fromStdString(FormatGeneral(1.5 + 0.01 * channel, sep))});
    }
    tool.RecomputeRegressions();
    const std::string memo = tool.Memo.join('\n').toStdString();
    EXPECT_NE(memo.find(WithSeparator("Channel [ch] vs. Energy [keV]\nx^0 ->  3#2000E+0\n"
                                      "x^1 ->  2#5000E-1\n",
                                      sep)),
              std::string::npos)
        << memo;

    // The efficiency window's coefficient texts (the reference sample's curve).
    TEfficiencyCalibrator calibrator(sep);
    TEfficiencyAnswers answers;
    answers.Activity = QStringLiteral("1500");
    calibrator.OpenWithAnswers(reference, answers);
    const QString coefficients =
        QStringList(calibrator.EditTexts.begin(), calibrator.EditTexts.end()).join(' ');
    EXPECT_EQ(coefficients.toStdString(),
              WithSeparator("10#000000 -0#850000 200#000000 0#000400", sep));
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleNumbersTest, ::testing::ValuesIn(LocaleCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
