/*
 * Runs "print". The sheet, resolution, time and laboratory options are checked once; then each
 * sample is opened and analysed in a fresh TWorkstation and rendered to one PDF by PrintToPdf. A
 * failure in one sample is reported and that sample skipped, and status keeps the first failure's
 * code. A usage error from SolveAnalysis applies to every sample, so it stops the command at once.
 */
#include "cli/PrintCommand.h"

#include "cli/AnalysisSetup.h"
#include "cli/CliSupport.h"
#include "core/UserSettings.h"
#include "printing/PrintProtocol.h"

#include <QDir>
#include <QFileInfo>

int RunPrintCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    const QString command = QStringLiteral("print");
    QCommandLineParser parser;
    SetUpParser(
        parser,
        QStringLiteral(
            "Prepares each sample as `zkcli analyse` does with the same options and prints\n"
            "its protocol (or label) as \"Print protocol\" and \"Print\" do, into a one-page\n"
            "PDF file. With several samples, OUT is a folder and each PDF takes its sample's\n"
            "base name."));
    const TAnalysisSetupOptions setup = MakeAnalysisSetupOptions();
    const QCommandLineOption output(
        QStringList{QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("The PDF file (the folder for several samples)."), QStringLiteral("OUT"));
    const QCommandLineOption label(QStringLiteral("label"),
                                   QStringLiteral("Print the label instead of the protocol."));
    const QCommandLineOption title(
        QStringLiteral("title"),
        QStringLiteral("The title after \"File:\" in the footer (default: the sample's file "
                       "name)."),
        QStringLiteral("TEXT"));
    const QCommandLineOption time(QStringLiteral("time"),
                                  QStringLiteral("The moment the footer states (default: now)."),
                                  QStringLiteral("YYYY-MM-DDTHH:MM:SS"));
    const QCommandLineOption resolution(QStringLiteral("resolution"),
                                        QStringLiteral("Dots per inch, 72 to 2400 (default: 600)."),
                                        QStringLiteral("DPI"), QStringLiteral("600"));
    const QCommandLineOption page(
        QStringLiteral("page"),
        QStringLiteral("The sheet: A4, Letter or WxHmm, width by height in millimetres, each 5 "
                       "to 1000 (default: A4 for the protocol, a 4 x 2 inch landscape label "
                       "sheet for the label)."),
        QStringLiteral("A4|Letter|WxHmm"));
    const QCommandLineOption laboratory(
        QStringLiteral("laboratory"),
        QStringLiteral("A line of the laboratory's header: the first gives its name, the "
                       "following ones its address (repeatable; default: the laboratory kept "
                       "in the program's \"Laboratory\" settings)."),
        QStringLiteral("TEXT"));
    const QCommandLineOption operatorName(
        QStringLiteral("operator"),
        QStringLiteral("The operator named in the signature line (default: the one kept in the "
                       "program's \"Laboratory\" settings)."),
        QStringLiteral("TEXT"));
    const QCommandLineOption decimalPoint = MakeDecimalPointOption();
    parser.addOptions({output, label, setup.Background, setup.Subtract, setup.PeakList,
                       setup.Doublets, setup.Trapezoid, setup.Uncertainties, title, time,
                       resolution, page, laboratory, operatorName, decimalPoint});
    parser.addPositionalArgument(QStringLiteral("SAMPLE.vtb"), QStringLiteral("The sample files."),
                                 QStringLiteral("SAMPLE.vtb..."));
    char separator = '.';
    if (const std::optional<int> code =
            ParseCommand(parser, command, args, decimalPoint, separator, out, err)) {
        return *code;
    }
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty()) {
        return UsageError(parser, command, QStringLiteral("no sample file given"), err);
    }
    if (!parser.isSet(output)) {
        return UsageError(parser, command, QStringLiteral("-o names the PDF file"), err);
    }
    bool ok = false;
    // The option's default of "600" means a value is always present; a value such as "abc" fails
    // toInt, and 50 fails the range check.
    const int dpi = parser.value(resolution).toInt(&ok);
    if (!ok || dpi < 72 || dpi > 2400) {
        return UsageError(parser, command,
                          QStringLiteral("--resolution takes 72 to 2400 dots per inch"), err);
    }
    // The default sheet depends on --label, and --page, when given, overrides both defaults.
    QPageSize pageSize = parser.isSet(label) ? LabelSheet() : QPageSize(QPageSize::A4);
    if (parser.isSet(page)) {
        const std::optional<QPageSize> chosen = SheetFromText(parser.value(page), separator);
        if (!chosen) {
            return UsageError(parser, command,
                              QStringLiteral("--page takes A4, Letter or WxHmm with each side 5 "
                                             "to 1000 mm, not %1")
                                  .arg(parser.value(page)),
                              err);
        }
        pageSize = *chosen;
    }
    std::optional<QDateTime> moment;
    if (parser.isSet(time)) {
        // The text must match the format exactly; any other text yields an invalid QDateTime and a
        // usage error.
        moment = QDateTime::fromString(parser.value(time), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        if (!moment->isValid()) {
            return UsageError(parser, command, QStringLiteral("--time takes YYYY-MM-DDTHH:MM:SS"),
                              err);
        }
    }
    // Each part of the laboratory from its options, otherwise as kept.
    const TLaboratory kept = TUserSettings().Laboratory();
    // The laboratory lines and the operator are independent: giving only --operator keeps the
    // stored name and address.
    TLaboratory lab = LaboratoryOfLines(parser.values(laboratory), parser.value(operatorName));
    if (!parser.isSet(laboratory)) {
        lab.Name = kept.Name;
        lab.Address = kept.Address;
    }
    if (!parser.isSet(operatorName)) {
        lab.Operator = kept.Operator;
    }
    const QString target = parser.value(output);
    // With several samples the target must be an existing folder; with one sample it is the PDF
    // path itself.
    if (files.size() > 1 && !QFileInfo(target).isDir()) {
        err << "zkcli print: " << target << " is not a folder (several samples need one)"
            << Qt::endl;
        return ExitCode::WriteFailed;
    }

    int status = ExitCode::Ok;
    for (const QString& file : files) {
        // A fresh session for each file, so no state carries over from the previous sample.
        TWorkstation session;
        if (const std::optional<int> code =
                OpenAnalysisSamples(session, parser, setup, file, err)) {
            // The first failure's code wins: if one file fails to open and a later one fails to
            // print, the open failure's code is returned.
            status = status == ExitCode::Ok ? *code : status;
            continue;
        }
        if (const std::optional<int> code = SolveAnalysis(session, parser, setup, command, err)) {
            return *code; // a usage error holds for every sample
        }
        // Only a valid measured sample is printed; an invalid one is skipped with InputFailed.
        if (!IsTrue(session.State().MeasuredSample.Valid)) {
            err << file << ": the sample is not valid; nothing printed" << Qt::endl;
            status = status == ExitCode::Ok ? ExitCode::InputFailed : status;
            continue;
        }
        // The page states the run that `zkcli analyse` prints for the same options.
        TAnalysisOptions options;
        options.DecimalSeparator = separator;
        // --title replaces the session's own title for every sample.
        const QString name = parser.isSet(title) ? parser.value(title) : session.PrintTitle();
        TPrintJob job = MakePrintJob(session.Analyse(options), name, separator);
        job.Moment = moment;
        job.Laboratory = lab;
        // For example, -o out with s1.vtb and x.2.vtb gives out/s1.pdf and out/x.2.pdf, because
        // completeBaseName drops only the last suffix.
        const QString path =
            files.size() > 1
                ? QDir(target).filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".pdf"))
                : target;
        QString error;
        if (!PrintToPdf(path, job, parser.isSet(label), dpi, pageSize, error)) {
            err << error << Qt::endl;
            status = status == ExitCode::Ok ? ExitCode::WriteFailed : status;
            continue;
        }
        // Only paths that were actually written are listed on standard output.
        out << path << '\n';
    }
    out.flush();
    return status;
}
