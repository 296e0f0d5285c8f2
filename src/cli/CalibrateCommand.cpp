/*
 * Implements `zkcli locate` and `zkcli calibrate`; the latter hands the "auto" and "efficiency"
 * forms to their own commands. Both load a spectrum into a TCalibrationTool the way the tool's
 * window does: a .vtb sample goes through a TWorkstation, and any other file is read as a spectrum
 * text file. locate sets the ROI markers and prints the located peak. calibrate reads points from
 * a tab-separated file, recomputes the regressions, prints the memo and, with -o, saves the sample
 * with the tool's calibration taken over.
 */
#include "cli/CalibrateCommand.h"

#include "calibration/CalibrationTool.h"
#include "cli/AnalysisSetup.h"
#include "cli/AutoCalibrateCommand.h"
#include "cli/CliSupport.h"
#include "cli/EfficiencyCommand.h"
#include "core/Ansi.h"
#include "core/Errors.h"
#include "core/FileDialogs.h"
#include "core/SampleFiles.h"
#include "core/SpectrumTextFile.h"
#include "core/formats/SpectrumFormats.h"
#include "workstation/Workstation.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// Points files are small; anything beyond this is not one.
constexpr qint64 MaxPointsFileBytes = 16LL * 1024 * 1024;

// The sample opened as "Sample" -> "Open" does, and its spectrum as the
// tool takes it when opened from the main window.
bool LoadSample(const QString& path, TCalibrationTool& tool, TWorkstation& session,
                QTextStream& err) {
    // ReportOpened has already written the reason when this fails. The tool takes its spectrum
    // from the workstation's measured sample only after a successful open.
    if (!ReportOpened(session.OpenSample(path, TSampleName::Any), path, err)) {
        return false;
    }
    tool.LoadSampleSpectrum(session.State().MeasuredSample);
    return true;
}

// A spectrum text file as the tool's open-spectrum button reads it.
bool LoadTextSpectrum(const QString& path, TCalibrationTool& tool, QTextStream& err) {
    // A missing file is reported here, with its path, before any reading is attempted.
    if (!QFileInfo::exists(path)) {
        err << "Could not open " << path << ": no such file" << Qt::endl;
        return false;
    }
    TFileCalibration calibration{};
    TTextLayout layout = TTextLayout::Unrecognised;
    // A conversion error while reading ends loading with its message on err.
    try {
        layout = ReadSpectrumTextFile(path, tool.DecimalSeparator, tool.Spectrum, calibration);
    } catch (const EConversionError& e) {
        err << e.what() << Qt::endl;
        return false;
    }
    // The file was readable but matches none of the readable layouts; the message names the
    // layouts that are accepted.
    if (layout == TTextLayout::Unrecognised) {
        err << path << ": not a spectrum file of the " << FormatNames(TFormatList::Read, u" or ")
            << " layout" << Qt::endl;
        return false;
    }
    // Called only for a recognised layout, after ReadSpectrumTextFile has filled tool.Spectrum.
    tool.TakeTextSpectrum(layout);
    return true;
}

// "FIRST:END" with 0 <= FIRST < END <= 4097.
bool ParseRoi(const QString& text, std::int32_t& first, std::int32_t& end) {
    // For example, "100:200" gives first 100 and end 200, an ROI over channels 100 to 199. "5:5"
    // is refused because FIRST must be below END, "1:2:3" because it has three parts, and any END
    // above CalChannels is refused too.
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2) {
        return false;
    }
    bool okFirst = false;
    bool okEnd = false;
    const int a = parts[0].toInt(&okFirst);
    const int b = parts[1].toInt(&okEnd);
    if (!okFirst || !okEnd || a < 0 || a >= b || b > CalChannels) {
        return false;
    }
    first = a;
    end = b;
    return true;
}

// The grid rows of a points file: one point per line, four tab-separated
// cells. Empty lines are skipped; any other line without exactly four
// cells is an error naming the line.
bool ReadPoints(const QString& path, std::vector<TCalPoint>& points, QTextStream& err) {
    // One byte more than the limit is requested, so a file just over the limit shows up as too
    // large by its size.
    QByteArray bytes;
    QString error;
    if (!ReadFileBytes(path, MaxPointsFileBytes + 1, bytes, error)) {
        err << error << Qt::endl;
        return false;
    }
    if (bytes.size() > MaxPointsFileBytes) {
        err << path << ": too large for a points file" << Qt::endl;
        return false;
    }
    QString text = AnsiToText(std::string_view(bytes.constData(), bytes.size()));
    // CRLF is replaced before a lone CR. Doing it the other way round would turn each CRLF into
    // two newlines, adding empty lines that would shift the line numbers given in errors.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Empty lines are skipped but still counted by i, so "line i + 1" in an error matches the
        // file. A line holding only spaces is not empty and fails the cell count.
        if (lines[i].isEmpty()) {
            continue;
        }
        const QStringList cells = lines[i].split(QLatin1Char('\t'));
        if (cells.size() != 4) {
            err << path << " line " << (i + 1)
                << ": expected four tab-separated cells (name, energy, position, sigma), found "
                << cells.size() << Qt::endl;
            return false;
        }
        // The four cells are kept as text; no number is parsed here. Points are appended, so the
        // caller passes an empty vector.
        points.push_back({cells[0], cells[1], cells[2], cells[3]});
    }
    return true;
}

} // namespace

// The file is parsed before --roi is checked, so a missing file is reported as a usage error
// first.
int RunLocateCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    const QString command = QStringLiteral("locate");
    QCommandLineParser parser;
    SetUpParser(
        parser,
        QStringLiteral("Loads a spectrum as the energy calibration tool does (a .vtb sample file,\n"
                       "any other file as a %1\n"
                       "spectrum file), sets the\n"
                       "ROI to the channel indices FIRST to END-1 and prints the located peak as\n"
                       "the tool's three edits show it.")
            .arg(FormatNames(TFormatList::Read, u" or ")));
    const QCommandLineOption roi(
        QStringLiteral("roi"),
        QStringLiteral("The ROI: first channel index and end index (exclusive), 0 <= FIRST < "
                       "END <= 4097."),
        QStringLiteral("FIRST:END"));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("Print one JSON object instead of text."));
    const QCommandLineOption decimalPoint = MakeDecimalPointOption();
    parser.addOptions({roi, json, decimalPoint});
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("A sample file (.vtb) or a spectrum text file."));
    char separator = '.';
    QString file;
    if (const std::optional<int> code =
            ParseOneFileCommand(parser, command, args, decimalPoint,
                                QStringLiteral("spectrum file"), separator, file, out, err)) {
        return *code;
    }
    std::int32_t first = 0;
    std::int32_t end = 0;
    if (!parser.isSet(roi)) {
        return UsageError(parser, command, QStringLiteral("--roi FIRST:END is required"), err);
    }
    if (!ParseRoi(parser.value(roi), first, end)) {
        return UsageError(parser, command,
                          QStringLiteral("--roi takes FIRST:END with 0 <= FIRST < END <= 4097, "
                                         "not %1")
                              .arg(parser.value(roi)),
                          err);
    }

    TCalibrationTool tool(separator);
    const QString& path = file;
    TWorkstation session;
    // A file with the sample extension is opened as a sample; any other file is read as a spectrum
    // text file. The session is used only by the sample path.
    const bool loaded = HasExactExtension(path, SampleFileExtension)
                            ? LoadSample(path, tool, session, err)
                            : LoadTextSpectrum(path, tool, err);
    if (!loaded) {
        return ExitCode::InputFailed;
    }
    // END is stored as given (exclusive); both markers are set before UpdateRoi so the ROI is
    // computed from this pair.
    tool.Marker1 = first;
    tool.Marker2 = end;
    tool.UpdateRoi();

    // In text output an absent FWHM prints as an empty value; in JSON it becomes null.
    const std::optional<QString> fwhm = tool.FwhmText();
    if (!parser.isSet(json)) {
        out << "Position (Channel): " << tool.PositionText() << '\n';
        out << "Sigma (Channels): " << tool.SigmaText() << '\n';
        out << "FWHM [%]: " << fwhm.value_or(QString()) << '\n';
        out.flush();
        return ExitCode::Ok;
    }
    // QJsonDocument writes each double in its shortest form that reads back
    // to the same value.
    QJsonObject root;
    root["Position"] = tool.Position();
    root["Mean"] = tool.Mean;
    root["Sigma"] = tool.Sigma;
    // 235.5 is the Gaussian FWHM factor 2.355 times 100, so this is the FWHM as a percentage of
    // the position. For example, sigma 4 at position 1000 gives 0.942.
    root["FWHM"] =
        fwhm ? QJsonValue(tool.Sigma * 235.5 / tool.Position()) : QJsonValue(QJsonValue::Null);
    root["RoiOffset"] = tool.Roi.Offset;
    root["RoiSize"] = tool.Roi.Size;
    out << QJsonDocument(root).toJson(QJsonDocument::Indented);
    out.flush();
    return ExitCode::Ok;
}

// "efficiency" and "auto" are dispatched before any parsing, with the remaining words, so their
// options never reach this parser.
int RunCalibrateCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (!args.isEmpty() && args[0] == QLatin1String("efficiency")) {
        return RunCalibrateEfficiencyCommand(args.mid(1), out, err);
    }
    if (!args.isEmpty() && args[0] == QLatin1String("auto")) {
        return RunCalibrateAutoCommand(args.mid(1), out, err);
    }
    const QString command = QStringLiteral("calibrate");
    QCommandLineParser parser;
    SetUpParser(
        parser,
        QStringLiteral(
            "Runs the energy and peak-width calibration tool on a sample: the points come\n"
            "from POINTS.txt (one per line: name, energy, position, sigma, tab-separated,\n"
            "numbers with the decimal separator), the six regressions are fitted and the\n"
            "results memo is printed, one line per memo line. With -o the sample is written\n"
            "with its energy and peak-width calibration replaced as the tool's OK does.\n"
            "Fewer than two points, or a fit that fails: the message on standard error\n"
            "and exit code 1."));
    const QCommandLineOption pointsOption(QStringLiteral("points"),
                                          QStringLiteral("The calibration points."),
                                          QStringLiteral("POINTS.txt"));
    const QCommandLineOption spectrumOption(
        QStringLiteral("spectrum"),
        QStringLiteral("Take the spectrum from this %1 spectrum file instead of the sample.")
            .arg(FormatNames(TFormatList::Read, u" or ")),
        QStringLiteral("TEXTFILE"));
    const QCommandLineOption output(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("Write the calibrated sample to this file."),
                                    QStringLiteral("OUT.vtb"));
    const QCommandLineOption decimalPoint = MakeDecimalPointOption();
    parser.addOptions({pointsOption, spectrumOption, output, decimalPoint});
    parser.addPositionalArgument(
        QStringLiteral("energy"),
        QStringLiteral("The calibration to make (energy and peak width)."));
    parser.addPositionalArgument(QStringLiteral("SAMPLE.vtb"), QStringLiteral("The sample file."));
    char separator = '.';
    if (const std::optional<int> code =
            ParseCommand(parser, command, args, decimalPoint, separator, out, err)) {
        return *code;
    }
    const QStringList words = parser.positionalArguments();
    // The message lists all three forms because "auto" and "efficiency" were already handled
    // above; only "energy" can reach this point.
    if (words.isEmpty() || words[0] != QLatin1String("energy")) {
        return UsageError(
            parser, command,
            QStringLiteral("the calibrations made here are: energy, auto, efficiency"), err);
    }
    if (words.size() != 2) {
        return UsageError(parser, command,
                          words.size() < 2 ? QStringLiteral("no sample file given")
                                           : QStringLiteral("more than one sample given"),
                          err);
    }
    if (!parser.isSet(pointsOption)) {
        return UsageError(parser, command, QStringLiteral("--points POINTS.txt is required"), err);
    }

    TCalibrationTool tool(separator);
    TWorkstation session;
    // The sample is loaded before --spectrum, so a text spectrum replaces only the spectrum in the
    // tool, while the sample loaded here is still the one written with -o.
    if (!LoadSample(words[1], tool, session, err)) {
        return ExitCode::InputFailed;
    }
    if (parser.isSet(spectrumOption) &&
        !LoadTextSpectrum(parser.value(spectrumOption), tool, err)) {
        return ExitCode::InputFailed;
    }
    std::vector<TCalPoint> points;
    if (!ReadPoints(parser.value(pointsOption), points, err)) {
        return ExitCode::InputFailed;
    }
    // A readable file with fewer than two points gives FileNotUsed (1), not InputFailed (66).
    if (points.size() < 2) {
        err << "At least two calibration points are needed; " << parser.value(pointsOption)
            << " holds " << points.size() << Qt::endl;
        return ExitCode::FileNotUsed;
    }
    tool.HeaderShown = true;
    tool.Points = std::move(points);
    try {
        // Any std::exception from the fit ends the command with its message and exit code 1,
        // before anything is printed.
        tool.RecomputeRegressions();
    } catch (const std::exception& e) {
        err << e.what() << Qt::endl;
        return ExitCode::FileNotUsed;
    }
    // The memo is printed before the sample is written, so it appears even if the save then fails.
    for (const QString& line : tool.Memo) {
        out << line << '\n';
    }
    out.flush();
    if (parser.isSet(output)) {
        // As the tool's OK: the confirmed copy's calibration is taken over.
        TSampleFile calibrated = session.State().MeasuredSample;
        // The tool's calibration is applied to a copy, and the workstation takes it over through
        // TakeToolCalibration before saving.
        tool.ApplyTo(calibrated);
        session.TakeToolCalibration(calibrated);
        const TCommandResult saved = session.SaveSample(parser.value(output));
        if (!saved.Ok()) {
            err << saved.MessageText() << Qt::endl;
            return ExitCode::WriteFailed;
        }
    }
    return ExitCode::Ok;
}
