/*
 * Runs the import, export and convert commands: each builds a QCommandLineParser, parses the words
 * through the shared helpers, then hands the work to a TWorkstation session or to
 * ConvertSpectrumFile and turns the outcome into an exit code. Import may first open a sample with
 * --into, imports the spectrum into the session's sample, may save it with -o, and prints either
 * the layout's name and channel count or the reader's result as compact JSON. Export opens a
 * sample and writes its spectrum in the format that --format or the output's extension picks.
 * Convert goes from file to file without a session.
 */
#include "cli/TextFileCommands.h"

#include "cli/AnalysisSetup.h"
#include "cli/CliSupport.h"
#include "core/Ansi.h"
#include "core/SampleFiles.h"
#include "core/formats/SpectrumConversion.h"
#include "core/formats/SpectrumFormats.h"
#include "workstation/Workstation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Puts the reader's result into one JSON object: the layout as number and name, the spectrum's
// header values, the file's calibration coefficients and the channel counts. Dropped, Description,
// Start, SerialNumber and SampleID appear only when IsExchangeLayout holds for the layout, and
// EnergyBoundaries only when that list is not empty, so a reader of this JSON must treat those
// keys as optional.
QJsonObject TextSpectrumJson(const TTextSpectrum& read) {
    const TCalSpectrum& s = read.Spectrum;
    QJsonArray calibration;
    for (const double c : read.Calibration) {
        calibration.append(c);
    }
    QJsonArray channels;
    for (const std::int32_t count : s.Channels) {
        channels.append(count);
    }
    QJsonObject o;
    o["layout"] = static_cast<int>(read.Layout);
    o["layoutName"] = TextLayoutName(read.Layout);
    o["Size"] = s.Size;
    o["Offset"] = s.Offset;
    o["AdcResolution"] = s.AdcResolution;
    o["RefVoltage"] = s.RefVoltage;
    o["LifeTime"] = s.LifeTime;
    if (IsExchangeLayout(read.Layout)) {
        o["Dropped"] = s.Dropped;
        o["Description"] = AnsiToText(s.Description);
        o["Start"] = QString::fromStdString(s.Start);
        o["SerialNumber"] = s.SerialNumber;
        o["SampleID"] = s.SampleID;
        if (!s.EnergyBoundaries.empty()) {
            QJsonArray edges;
            for (const double e : s.EnergyBoundaries) {
                edges.append(e);
            }
            o["EnergyBoundaries"] = edges;
        }
    }
    o["FileCalibration"] = calibration;
    o["Channels"] = channels;
    return o;
}

} // namespace

// Steps run in order: parse, open the --into sample, import FILE into the session, save with -o,
// then print. The import goes into whatever sample the session holds, and the save writes that
// result. A failed save returns before anything is printed to out.
int RunImportCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    const QString command = QStringLiteral("import");
    QCommandLineParser parser;
    SetUpParser(parser,
                QStringLiteral(
                    "Reads a spectrum file (%1) and imports it\n"
                    "into a measured sample as \"Sample\" -> \"Import\" does. Prints the layout's\n"
                    "name and the number of channels, or with --json what the reader returned.")
                    .arg(FormatNames(TFormatList::Read, u", ")));
    const QCommandLineOption output(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("Write the imported sample to this file."),
                                    QStringLiteral("OUT.vtb"));
    const QCommandLineOption into(
        QStringLiteral("into"),
        QStringLiteral("Import into this sample (default: an empty sample, as the main window "
                       "holds before any sample)."),
        QStringLiteral("SAMPLE.vtb"));
    const QCommandLineOption json(
        QStringLiteral("json"),
        QStringLiteral("Print the reader's result as one JSON object instead of text."));
    const QCommandLineOption decimalPoint = MakeDecimalPointOption();
    parser.addOptions({output, into, json, decimalPoint});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The spectrum text file."));
    // '.' is the default separator; the parse helper may replace it from --decimal-point and fills
    // `file` with the one positional argument. A returned code means the command ends there with
    // that code.
    char separator = '.';
    QString file;
    if (const std::optional<int> code =
            ParseOneFileCommand(parser, command, args, decimalPoint,
                                QStringLiteral("spectrum text file"), separator, file, out, err)) {
        return *code;
    }

    // Without --into the session keeps the sample it starts with, and the spectrum is imported
    // into that.
    TWorkstation session;
    if (parser.isSet(into) &&
        !ReportOpened(session.OpenSample(parser.value(into), TSampleName::Any), parser.value(into),
                      err)) {
        return ExitCode::InputFailed;
    }
    TTextSpectrum read;
    const TCommandResult result = session.ImportSpectrum(file, separator, &read);
    // CommandNotRun means the file was not taken as a readable spectrum at all; a run that failed
    // with messages is handled by the next test.
    if (result.Status == CommandNotRun) {
        err << file << ": not a " << FormatNames(TFormatList::Read, u" or ")
            << " spectrum file, or it cannot be read" << Qt::endl;
        return ExitCode::FileNotUsed;
    }
    if (!result.Ok()) {
        err << result.MessageText() << Qt::endl;
        return ExitCode::FileNotUsed;
    }
    if (!result.Messages.isEmpty()) {
        err << result.MessageText() << Qt::endl; // what the import kept or left out
    }
    // The save comes before printing, so with -o a failed write returns WriteFailed and leaves out
    // empty.
    if (parser.isSet(output)) {
        const TCommandResult saved = session.SaveSample(parser.value(output));
        if (!saved.Ok()) {
            err << saved.MessageText() << Qt::endl;
            return ExitCode::WriteFailed;
        }
    }
    if (parser.isSet(json)) {
        out << QJsonDocument(TextSpectrumJson(read)).toJson(QJsonDocument::Compact) << '\n';
    } else {
        // Text output is the layout's name, one space, then Spectrum.Size.
        out << TextLayoutName(read.Layout) << ' ' << read.Spectrum.Size << '\n';
    }
    out.flush();
    return ExitCode::Ok;
}

// Opens the sample, then writes its spectrum to the -o path in the chosen format. The -o check
// comes before any file is opened, so a missing output is only a usage error.
int RunExportCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    const QString command = QStringLiteral("export");
    QCommandLineParser parser;
    SetUpParser(parser, QStringLiteral(
                            "Writes a sample file's spectrum as \"Sample\" -> \"Export\" does: an\n"
                            "%1 file, as the output's extension\n"
                            "(%2) or --format names; SPA for any other\n"
                            "extension.")
                            .arg(FormatNames(TFormatList::WrittenLong, u" or "),
                                 FormatNames(TFormatList::Extensions, u", ")));
    const QCommandLineOption output(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("The spectrum file to write."),
                                    QStringLiteral("OUT.SPA"));
    const QCommandLineOption format(
        QStringLiteral("format"),
        QStringLiteral("The format to write whatever the output's extension: %1.")
            .arg(FormatOptionChoices()),
        QStringLiteral("FORMAT"));
    const QCommandLineOption decimalPoint = MakeDecimalPointOption();
    parser.addOptions({output, format, decimalPoint});
    parser.addPositionalArgument(QStringLiteral("SAMPLE.vtb"), QStringLiteral("The sample file."));
    char separator = '.';
    QString file;
    if (const std::optional<int> code =
            ParseOneFileCommand(parser, command, args, decimalPoint, QStringLiteral("sample file"),
                                separator, file, out, err)) {
        return *code;
    }
    if (!parser.isSet(output)) {
        return UsageError(parser, command, QStringLiteral("no output file given (-o OUT.SPA)"),
                          err);
    }
    // An output whose extension names no format is an SPA file, as it always was.
    std::optional<TExportFormat> chosen =
        ExportFormatOfExtension(parser.value(output)).value_or(TExportFormat::Spa);
    // --format overrides the extension. An unknown name leaves chosen empty and ends as a usage
    // error, so chosen is always set where it is dereferenced below. Example: `-o out.xyz` with no
    // --format writes SPA.
    if (parser.isSet(format)) {
        chosen = ExportFormatOfName(parser.value(format));
        if (!chosen) {
            return UsageError(parser, command,
                              QStringLiteral("unknown format \"%1\" (%2)")
                                  .arg(parser.value(format), FormatOptionChoices()),
                              err);
        }
    }

    TWorkstation session;
    if (!ReportOpened(session.OpenSample(file, TSampleName::Any), file, err)) {
        return ExitCode::InputFailed;
    }
    const TCommandResult result =
        session.ExportSpectrumAs(parser.value(output), separator, *chosen);
    // The sample has already opened by this point, so CommandNotRun is reported as an invalid
    // sample rather than an unreadable file.
    if (result.Status == CommandNotRun) {
        err << file << ": the sample is not valid; nothing was exported" << Qt::endl;
        return ExitCode::FileNotUsed;
    }
    if (!result.Ok()) {
        err << result.MessageText() << Qt::endl;
        return ExitCode::FileNotUsed;
    }
    // Notes on a calibration that is left out or written only roughly.
    WriteMessages(result, err, "note: ");
    return ExitCode::Ok;
}

// Converts IN to OUT without a session. Unlike export, an output whose extension names no format
// is a usage error rather than SPA, unless --format is given.
int RunConvertCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    const QString command = QStringLiteral("convert");
    QCommandLineParser parser;
    SetUpParser(
        parser,
        WrapWords(QStringLiteral("Converts a spectrum file (%1) into an %2 file, as the output's "
                                 "extension (%3) or --format names, with the counts, live and "
                                 "real time, start, energy calibration, description and serial "
                                 "number the input gives.")
                      .arg(FormatNames(TFormatList::Read, u", "),
                           FormatNames(TFormatList::WrittenLong, u" or "),
                           FormatNames(TFormatList::Extensions, u", ")),
                  80));
    const QCommandLineOption format(
        QStringLiteral("format"),
        QStringLiteral("The format to write whatever the output's extension: %1.")
            .arg(FormatOptionChoices()),
        QStringLiteral("FORMAT"));
    const QCommandLineOption decimalPoint = MakeDecimalPointOption();
    parser.addOptions({format, decimalPoint});
    parser.addPositionalArgument(QStringLiteral("IN"),
                                 QStringLiteral("The spectrum file to read."));
    parser.addPositionalArgument(QStringLiteral("OUT"),
                                 QStringLiteral("The spectrum file to write."));
    char separator = '.';
    if (const std::optional<int> code =
            ParseCommand(parser, command, args, decimalPoint, separator, out, err)) {
        return *code;
    }
    const QStringList files = parser.positionalArguments();
    // Exactly two positional words are needed; one or three words end as a usage error here.
    if (files.size() != 2) {
        return UsageError(parser, command,
                          QStringLiteral("give the input and the output file (IN OUT)"), err);
    }
    // --format wins over the extension: `convert a.spe b.csv --format spa` writes SPA data into
    // b.csv.
    std::optional<TExportFormat> chosen = parser.isSet(format)
                                              ? ExportFormatOfName(parser.value(format))
                                              : ExportFormatOfExtension(files[1]);
    // The message names whichever of the two sources failed, so the user knows whether to fix the
    // format name or add --format.
    if (!chosen) {
        return UsageError(
            parser, command,
            parser.isSet(format)
                ? QStringLiteral("unknown format \"%1\" (%2)")
                      .arg(parser.value(format), FormatOptionChoices())
                : QStringLiteral("the output's extension names no format (%1); give --format")
                      .arg(FormatNames(TFormatList::Extensions, u", ")),
            err);
    }
    const TConversionResult result = ConvertSpectrumFile(files[0], files[1], separator, *chosen);
    // An unusable input and an unwritten output get different exit codes. On Converted, Messages
    // hold notes rather than errors, and the loop below prints them with a "note: " prefix.
    switch (result.Status) {
    case TConversionStatus::InputNotUsable:
        err << result.Messages.join(QLatin1Char('\n')) << Qt::endl;
        return ExitCode::InputFailed;
    case TConversionStatus::OutputNotWritten:
        err << result.Messages.join(QLatin1Char('\n')) << Qt::endl;
        return ExitCode::FileNotUsed;
    case TConversionStatus::Converted:
        break;
    }
    for (const QString& note : result.Messages) {
        err << "note: " << note << Qt::endl;
    }
    return ExitCode::Ok;
}

// Joins the format table's option names with " or ", for the help and error messages of export and
// convert.
QString FormatOptionChoices() {
    return FormatNames(TFormatList::OptionNames, u" or ");
}
