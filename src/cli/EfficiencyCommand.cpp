/*
 * Runs the "calibrate efficiency" command: it checks the options, opens and analyses a
 * reference-source sample in a TWorkstation session, and then drives a TEfficiencyCalibrator
 * through the efficiency window's steps. Those steps are answering its prompts, optionally typing
 * --ecut into the Ecut edit, fitting, and applying. The calibrator works on the measured sample
 * after Analyse has stored the net areas. The applied copy goes back to the session, and the
 * session's sample is then the source of the RCal values printed in JSON mode. Results are printed
 * before the optional save, so a failed write still leaves the printed results and returns
 * WriteFailed.
 */
#include "cli/EfficiencyCommand.h"

#include "calibration/EfficiencyCalibration.h"
#include "cli/AnalysisSetup.h"
#include "cli/CliSupport.h"
#include "core/NumberFormat.h"
#include "core/SampleFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>
#include <optional>

namespace {

// Turns one option into the answer for one prompt: the option's text when it was given, otherwise
// nullopt, which lets the prompt keep the text it shows.
std::optional<QString> Answer(const QCommandLineParser& parser, const QCommandLineOption& option) {
    return parser.isSet(option) ? std::optional<QString>(parser.value(option)) : std::nullopt;
}

// Indexed by the same edit number as the calibrator's EditTexts; each name serves both as a JSON
// key and as the prefix of a text line.
const char* const EditNames[CoefficientEditCount] = {"A", "B", "Ecut", "m"};

} // namespace

// Returns an ExitCode value; every early return happens before the calibrator is built, so no
// sample is written on those paths.
int RunCalibrateEfficiencyCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    const QString command = QStringLiteral("calibrate efficiency");
    QCommandLineParser parser;
    SetUpParser(
        parser,
        QStringLiteral(
            "Calibrates the detection efficiency on a measurement of a reference source:\n"
            "opens and analyses the sample as `zkcli analyse` does with the same options,\n"
            "takes every line with a positive net area as a calibration point, answers the\n"
            "efficiency window's prompts with the texts given (an absent option answers\n"
            "with the text the prompt shows), types --ecut into the Ecut edit, then fits\n"
            "(CALIBRATE) and applies (APPLY). Prints the point grid, the four edits and\n"
            "each point's deviation from the curve; warnings go to standard error.\n"
            "A fit that fails: its message on standard error, exit code 1, nothing written."));
    const TAnalysisSetupOptions setup = MakeAnalysisSetupOptions();
    const QCommandLineOption activity(
        QStringLiteral("activity"),
        QStringLiteral("Answer to \"Enter reference activity [Bq/kg]\" (a whole number)."),
        QStringLiteral("TEXT"));
    const QCommandLineOption interval(
        QStringLiteral("interval"),
        QStringLiteral("Answer to \"Enter correct interval [sec.]\", asked when the sample has "
                       "no measuring time."),
        QStringLiteral("TEXT"));
    const QCommandLineOption weight(
        QStringLiteral("weight"),
        QStringLiteral("Answer to \"Enter correct weight [kg]\", asked when the sample has no "
                       "weight."),
        QStringLiteral("TEXT"));
    const QCommandLineOption ecut(QStringLiteral("ecut"),
                                  QStringLiteral("Type this number into the Ecut edit before "
                                                 "the fit (keV, with the decimal separator)."),
                                  QStringLiteral("NUMBER"));
    const QCommandLineOption output(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("Write the calibrated sample to this file."),
                                    QStringLiteral("OUT.vtb"));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("Print one JSON object instead of text."));
    const QCommandLineOption decimalPoint = MakeDecimalPointOption();
    parser.addOptions({activity, interval, weight, ecut, setup.Background, setup.Subtract,
                       setup.PeakList, setup.Uncertainties, setup.Doublets, setup.Trapezoid, output,
                       json, decimalPoint});
    parser.addPositionalArgument(QStringLiteral("SAMPLE.vtb"),
                                 QStringLiteral("The measurement of the reference source."));
    TAnalysisOptions options;
    // A returned code ends the command with that code; otherwise options.DecimalSeparator holds
    // the separator that every number below is read and printed with.
    if (const std::optional<int> code =
            ParseCommand(parser, command, args, decimalPoint, options.DecimalSeparator, out, err)) {
        return *code;
    }
    QString file;
    if (const std::optional<int> code =
            ReadOneFile(parser, command, QStringLiteral("sample file"), file, err)) {
        return *code;
    }
    // Activity is the only prompt answer that must be given; interval and weight are asked only
    // for samples lacking those values.
    if (!parser.isSet(activity)) {
        return UsageError(parser, command, QStringLiteral("--activity TEXT is required"), err);
    }
    const char separator = options.DecimalSeparator;
    double ecutValue = 0;
    // The number is only checked here, so a malformed --ecut is a usage error before any file is
    // opened; the option's raw text, not the parsed value, is what is typed into the edit later.
    if (parser.isSet(ecut) &&
        !TryParseNumber(parser.value(ecut).toStdString(), separator, ecutValue)) {
        return UsageError(
            parser, command,
            QStringLiteral("--ecut takes a number written with '%1'").arg(QLatin1Char(separator)),
            err);
    }

    TWorkstation session;
    if (const std::optional<int> code = OpenAnalysisSamples(session, parser, setup, file, err)) {
        return *code;
    }
    if (const std::optional<int> code = SolveAnalysis(session, parser, setup, command, err)) {
        return *code;
    }
    // The run stores each line's net area in the measured sample's results.
    session.Analyse(options);

    // The calibrator reads and formats numbers with the same separator as the analysis, so the
    // edit texts and deviations match the other output.
    TEfficiencyCalibrator calibrator(separator);
    // The answers are passed as interval, weight, activity; the returned warnings are echoed now
    // and also kept for the JSON "warnings" array.
    const QStringList warnings = calibrator.OpenWithAnswers(
        session.State().MeasuredSample,
        {Answer(parser, interval), Answer(parser, weight), Answer(parser, activity)});
    for (const QString& warning : warnings) {
        err << "warning: " << warning << Qt::endl;
    }
    if (parser.isSet(ecut)) {
        calibrator.SetEditText(EcutEdit, parser.value(ecut));
    }
    // Messages returned by the fit are only warnings; a thrown exception is a failed fit, which
    // returns FileNotUsed before anything is applied or saved.
    try {
        for (const QString& error : calibrator.FitEfficiency()) {
            err << "warning: " << error << Qt::endl;
        }
    } catch (const std::exception& e) {
        err << e.what() << Qt::endl;
        return ExitCode::FileNotUsed;
    }
    // The calibration is applied to a copy, and the copy is handed to the session; `sample` is
    // then read back from the session, so RCal shows what the session took.
    TSampleFile applied = session.State().MeasuredSample;
    calibrator.ApplyTo(applied);
    session.TakeEfficiencyCalibration(applied);
    const TSampleFile& sample = session.State().MeasuredSample;
    const std::vector<TCurvePoint> points = calibrator.CurvePoints();

    if (parser.isSet(json)) {
        QJsonArray grid;
        for (const auto& row : calibrator.GridRows) {
            grid.append(QJsonArray::fromStringList(QStringList(row.begin(), row.end())));
        }
        QJsonArray pointArray;
        for (const TCurvePoint& p : points) {
            pointArray.append(QJsonObject{{"energy", p.Energy},
                                          {"efficiency", p.Efficiency},
                                          {"part", p.PowerPart ? "power" : "line"},
                                          {"deviation", p.DeviationText}});
        }
        QJsonObject edits;
        for (int e = 0; e < CoefficientEditCount; ++e) {
            edits[EditNames[e]] = calibrator.EditTexts[e];
        }
        const TEfficiencyCalibration rcal = sample.Calibration.RCal;
        QJsonObject root;
        root["warnings"] = QJsonArray::fromStringList(warnings);
        root["grid"] = grid;
        root["points"] = pointArray;
        root["edits"] = edits;
        root["RCal"] = QJsonObject{{"A0", SingleValue(rcal.A0)},
                                   {"B0", SingleValue(rcal.B0)},
                                   {"Ecut", SingleValue(rcal.Ecut)},
                                   {"m", SingleValue(rcal.m)}};
        out << QJsonDocument(root).toJson(QJsonDocument::Indented);
    } else {
        // Same grid as in JSON mode, but preceded by the header row and joined with tabs.
        out << TEfficiencyCalibrator::GridHeader().join('\t') << '\n';
        for (const auto& row : calibrator.GridRows) {
            out << QStringList(row.begin(), row.end()).join('\t') << '\n';
        }
        for (int e = 0; e < CoefficientEditCount; ++e) {
            out << EditNames[e] << ": " << calibrator.EditTexts[e] << '\n';
        }
        for (const TCurvePoint& p : points) {
            // Each point gives one line: its energy in keV, a tab, then its deviation text.
            out << QString::fromStdString(FormatGeneral(p.Energy, separator)) << " keV\t"
                << p.DeviationText << '\n';
        }
    }
    // Flushed before the save so that the results appear even when writing fails.
    out.flush();
    if (parser.isSet(output)) {
        const TCommandResult saved = session.SaveSample(parser.value(output));
        if (!saved.Ok()) {
            err << saved.MessageText() << Qt::endl;
            return ExitCode::WriteFailed;
        }
    }
    return ExitCode::Ok;
}
