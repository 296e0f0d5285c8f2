/*
 * Runs the automatic energy and peak-width calibration over one or more sample files.
 * RunCalibrateAutoCommand parses the options and fixes the output target and the fixed reference
 * lines once. Then, for each sample, it opens the sample in a fresh TWorkstation, runs
 * AutoCalibrate and reports the result, either as JSON gathered in one array (ResultToJson) or as
 * an aligned text table (PrintTable). Only a successful calibration is taken into the session and
 * saved. A sample that fails among several sets the exit status and the loop moves on; with a
 * single sample, an unreadable file ends the command at once.
 */
#include "cli/AutoCalibrateCommand.h"

#include "calibration/AutoCalibration.h"
#include "cli/CliSupport.h"
#include "library/NuclideLibrary.h"
#include "workstation/Workstation.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace {

// A field with no meaning for a line is written as null rather than left out. The channel and its
// uncertainty are null when the line was not found, the residual when the line took no part in the
// energy fit, and each width when it is not positive. A failed result carries only sample, ok,
// lines and message; the coefficients and fit figures appear only when ok is true.
QJsonObject ResultToJson(const QString& path, const TAutoCalibrationResult& r) {
    QJsonArray lines;
    for (const TAutoLine& l : r.Lines) {
        QJsonObject o;
        o["name"] = l.Name;
        o["energy"] = l.Energy;
        o["found"] = l.Found;
        // Both branches are wrapped in QJsonValue so the conditional has one type whether it holds
        // a number or null.
        o["channel"] = l.Found ? QJsonValue(l.Channel) : QJsonValue(QJsonValue::Null);
        o["channelUncertainty"] =
            l.Found ? QJsonValue(l.Uncertainty) : QJsonValue(QJsonValue::Null);
        o["residual"] = l.UsedForEnergy ? QJsonValue(l.Residual) : QJsonValue(QJsonValue::Null);
        o["widthMeasured"] = l.Measured > 0 ? QJsonValue(l.Measured) : QJsonValue(QJsonValue::Null);
        o["widthFitted"] = l.Fitted > 0 ? QJsonValue(l.Fitted) : QJsonValue(QJsonValue::Null);
        o["usedForEnergy"] = l.UsedForEnergy;
        o["usedForWidth"] = l.UsedForWidth;
        o["note"] = l.Note;
        lines.append(o);
    }
    QJsonObject root;
    root["sample"] = path;
    root["ok"] = r.Ok;
    root["lines"] = lines;
    if (!r.Ok) {
        root["message"] = r.Message;
        return root;
    }
    const TEnergyCalibration e = r.ECal;
    const TPeakWidthCalibration w = r.WCal;
    // The coefficients go through SingleValue, so each float appears as its shortest text, such as
    // 0.1 rather than 0.10000000149011612.
    root["ECal"] =
        QJsonArray{SingleValue(e.C0), SingleValue(e.C1), SingleValue(e.C2), SingleValue(e.C3)};
    root["WCal"] = QJsonArray{SingleValue(w.W0), SingleValue(w.W1), SingleValue(w.W2)};
    root["energyDegree"] = r.EnergyDegree;
    root["rmsKeV"] = r.RmsKeV;
    root["resolutionPercent"] = r.Resolution;
    root["matchedByPattern"] = r.MatchedByPattern;
    return root;
}

// The header row is put first. Each column's width is the widest cell of that column over all
// rows, last cells excluded. Every cell but a row's last is padded to that width plus two, so the
// last column carries no trailing spaces. For example, if the widest name is "Cs-137" (6
// characters), the name column takes 8. The summary follows only for a successful result, and a
// blank line separates samples.
void PrintTable(const QString& path, const TAutoCalibrationResult& r, char separator,
                QTextStream& out) {
    out << path << '\n';
    std::vector<QStringList> rows = AutoCalibrationRows(r, separator);
    rows.insert(rows.begin(), AutoCalibrationHeader());
    std::vector<qsizetype> widths;
    for (const QStringList& row : rows) {
        // i + 1 < row.size() leaves the last cell out. widths grows on demand, so rows with
        // different cell counts are measured correctly.
        for (qsizetype i = 0; i + 1 < row.size(); ++i) {
            if (static_cast<qsizetype>(widths.size()) <= i) {
                widths.push_back(0);
            }
            widths[i] = std::max(widths[i], row[i].size());
        }
    }
    for (const QStringList& row : rows) {
        QString text;
        for (qsizetype i = 0; i < row.size(); ++i) {
            text += i + 1 < row.size() ? row[i].leftJustified(widths[i] + 2) : row[i];
        }
        out << text << '\n';
    }
    if (r.Ok) {
        for (const QString& line : AutoCalibrationSummary(r, separator)) {
            out << line << '\n';
        }
    }
    out << '\n';
}

} // namespace

int RunCalibrateAutoCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    const QString command = QStringLiteral("calibrate auto");
    QCommandLineParser parser;
    SetUpParser(parser,
                QStringLiteral(
                    "Calibrates energy and peak width of each sample automatically: searches the\n"
                    "spectrum's peaks, finds the reference lines (near the channels the sample's\n"
                    "calibration predicts, or by the pattern of the strongest peaks when it has\n"
                    "none), fits the channel as a quadratic or cubic of the energy and the width\n"
                    "as the analysis measures it, prints the table of lines and the coefficients,\n"
                    "and writes the calibrated sample. Several samples need -o to be a folder;\n"
                    "each is written there under its own name. A sample that cannot be\n"
                    "calibrated is not written: the message on standard error and exit code 1."));
    const QCommandLineOption linesOption(
        QStringLiteral("lines"),
        QStringLiteral("The reference lines: natural (default), sources, peaklist (the "
                       "sample's own) or a nuclide library file."),
        QStringLiteral("SET"), QStringLiteral("natural"));
    const QCommandLineOption output(
        QStringList{QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("The calibrated sample file, or the folder for several samples."),
        QStringLiteral("OUT"));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("Print JSON (an array for several samples)."));
    const QCommandLineOption decimalPoint = MakeDecimalPointOption();
    parser.addOptions({linesOption, output, json, decimalPoint});
    parser.addPositionalArgument(QStringLiteral("SAMPLE.vtb..."),
                                 QStringLiteral("The sample files."));
    if (const std::optional<int> code = ParseArguments(parser, command, args, out, err)) {
        return *code;
    }
    char separator = '.';
    if (const std::optional<int> code =
            ReadDecimalPoint(parser, command, decimalPoint, separator, err)) {
        return *code;
    }
    const QStringList samples = parser.positionalArguments();
    if (samples.isEmpty()) {
        return UsageError(parser, command, QStringLiteral("no sample file given"), err);
    }
    if (!parser.isSet(output)) {
        return UsageError(parser, command, QStringLiteral("-o OUT is required"), err);
    }
    const QString target = parser.value(output);
    // A folder is used when there are several samples or when the target already is a folder.
    // Otherwise the single sample is written to the file named by -o. mkpath also succeeds when
    // the folder already exists.
    const bool toFolder = samples.size() > 1 || QFileInfo(target).isDir();
    if (toFolder && !QDir().mkpath(target)) {
        err << "Could not create the folder " << target << Qt::endl;
        return ExitCode::WriteFailed;
    }
    // The fixed line sets are built once here. For "peaklist" the lines depend on each sample and
    // are built inside the loop. An unreadable library file ends the command with InputFailed
    // before any sample is opened.
    const QString set = parser.value(linesOption);
    std::vector<TReferenceLine> fixedLines;
    const bool fromPeakList = set == QLatin1String("peaklist");
    if (set == QLatin1String("natural")) {
        fixedLines = NaturalReferenceLines();
    } else if (set == QLatin1String("sources")) {
        fixedLines = SourceReferenceLines();
    } else if (!fromPeakList) {
        auto library = std::make_unique<TNuclideList>();
        const QString problem = ReadNuclideLibraryFile(set, separator, *library);
        if (!problem.isEmpty()) {
            err << problem << Qt::endl;
            return ExitCode::InputFailed;
        }
        fixedLines = LibraryReferenceLines(*library);
    }

    // Later failures overwrite earlier ones, so the last kind of failure decides the exit code.
    // For example, a calibration failure (1) followed by a write failure gives 6, while a write
    // failure followed by a failure of another file gives 1.
    int status = ExitCode::Ok;
    QJsonArray array;
    for (const QString& path : samples) {
        // Each sample gets its own workstation, so nothing opened or calibrated for one sample
        // carries over to the next.
        auto session = std::make_unique<TWorkstation>();
        const TCommandResult opened = session->OpenSample(path);
        if (!opened.Ok()) {
            err << opened.MessageText() << Qt::endl;
            // With a single sample, the command returns before anything is printed, so no JSON is
            // written at all.
            if (samples.size() == 1) {
                return ExitCode::InputFailed;
            }
            status = ExitCode::SomeFilesFailed;
            continue;
        }
        const TSampleFile& sample = session->State().MeasuredSample;
        const TAutoCalibrationResult result = AutoCalibrate(AutoCalibrationInputOf(
            sample, fromPeakList ? PeakListReferenceLines(sample.PeakList) : fixedLines,
            separator));
        // The result is reported before Ok is checked, so a failed calibration still shows its
        // table of lines (or its JSON object) as well as the message on err.
        if (parser.isSet(json)) {
            array.append(ResultToJson(path, result));
        } else {
            PrintTable(path, result, separator, out);
        }
        if (!result.Ok) {
            err << path << ": " << result.Message << Qt::endl;
            status = ExitCode::SomeFilesFailed;
            continue;
        }
        // Reached only when the calibration succeeded, so a failed sample is never written.
        session->TakeAutoCalibration(result.ECal, result.WCal);
        const QString destination =
            toFolder ? QDir(target).filePath(QFileInfo(path).fileName()) : target;
        const TCommandResult saved = session->SaveSample(destination);
        if (!saved.Ok()) {
            err << saved.MessageText() << Qt::endl;
            status = ExitCode::WriteFailed;
        }
    }
    // One sample prints its object on its own; several samples print an array. The array holds one
    // object for each sample that could be opened, so it prints "[]" if none could.
    if (parser.isSet(json)) {
        out << (samples.size() == 1 && !array.isEmpty()
                    ? QJsonDocument(array.first().toObject()).toJson(QJsonDocument::Indented)
                    : QJsonDocument(array).toJson(QJsonDocument::Indented));
    }
    out.flush();
    return status;
}
