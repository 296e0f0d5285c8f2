// zkcli: the program's analysis, files and instrument link from the command line.
#include "cli/AnalyseCommand.h"
#include "cli/CalibrateCommand.h"
#include "cli/CliSupport.h"
#include "cli/InstrumentCommand.h"
#include "cli/LibraryCommand.h"
#include "cli/PrintCommand.h"
#include "cli/TextFileCommands.h"
#include "core/NumberFormat.h"
#include "core/formats/SpectrumFormats.h"
#include "help/ProgramInfo.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace {

// Fixed start of the usage. Help() splices the import, export and convert lines between HelpStart
// and HelpEnd, so those three lines come after calibrate and before library.
const char* const HelpStart =
    "Usage: zkcli <command> [options]\n"
    "\n"
    "Commands:\n"
    "  analyse SAMPLE.vtb...       analyse sample files and print the report (or CSV, JSON)\n"
    "  locate FILE --roi F:E       locate the peak in a ROI as the calibration tool does\n"
    "  calibrate energy SAMPLE.vtb --points P.txt\n"
    "                              fit the energy and peak-width calibration\n"
    "  calibrate auto SAMPLE.vtb... -o OUT\n"
    "                              calibrate energy and peak width automatically\n"
    "  calibrate efficiency SAMPLE.vtb --activity A\n"
    "                              calibrate the efficiency on a reference source\n";
const char* const HelpEnd =
    "  library FILE.txt            list the entries of a nuclide library file\n"
    "  instrument --port PORT ...  work with the instrument on a serial port\n"
    "  print SAMPLE.vtb -o OUT.pdf print a sample's protocol or label into a PDF file\n"
    "\n"
    "Run `zkcli <command> --help` for the options of a command; `zkcli --version`\n"
    "prints the version.\n"
    "Results go to standard output; errors, warnings and the instrument's\n"
    "messages go to standard error.\n"
    "\n";

// A command's line of the usage: its words, then from column 31 its
// description, wrapped no wider than the widest (that of analyse).
QString UsageLine(const QString& words, const QString& description) {
    // Example: "import FILE" is padded to 28 characters after the two-space indent, so its
    // description starts after 30 characters. Each wrapped continuation line is indented by 30
    // spaces to line up with it.
    constexpr int DescriptionColumn = 30;
    // WrapWords is given 57 as its width, so each usage line ends within about 30 + 57 = 87
    // characters.
    constexpr int DescriptionWidth = 57;
    // leftJustified pads without truncating, so words longer than 28 characters push the
    // description to the right instead of being cut.
    return QStringLiteral("  ") + words.leftJustified(DescriptionColumn - 2) +
           WrapWords(description, DescriptionWidth)
               .replace(QLatin1Char('\n'), QLatin1Char('\n') + QString(DescriptionColumn, ' ')) +
           QLatin1Char('\n');
}

// The usage, with the spectrum file formats of the format table.
QString Help() {
    // The format lists are built at run time from the format table, so a format added there shows
    // up in this help without any change to the text.
    const QString written = FormatNames(TFormatList::Written, u" or ");
    return QLatin1String(HelpStart) +
           UsageLine(QStringLiteral("import FILE"),
                     QStringLiteral("import a spectrum file (%1)")
                         .arg(FormatNames(TFormatList::Read, u", "))) +
           UsageLine(QStringLiteral("export SAMPLE.vtb -o FILE"),
                     QStringLiteral("write a sample's spectrum as %1").arg(written)) +
           UsageLine(QStringLiteral("convert IN OUT"),
                     QStringLiteral("convert a spectrum file into %1").arg(written)) +
           QLatin1String(HelpEnd);
}

} // namespace

// Picks the application type, answers --version and --help, warns about an unusable locale
// separator, then dispatches on the first word and returns that command's exit code.
int main(int argc, char* argv[]) {
    SilenceQtNoise();
    // Printing lays out text and needs the fonts of a GUI application; it draws
    // into a PDF only, so no display is needed.
    const bool printing = argc > 1 && QByteArray(argv[1]) == "print";
    // An existing QT_QPA_PLATFORM is left alone, so the user's choice of platform still holds when
    // printing.
    if (printing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The application object must exist before arguments() is read, and it lives until main
    // returns.
    const std::unique_ptr<QCoreApplication> app =
        printing ? std::make_unique<QGuiApplication>(argc, argv)
                 : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName("zkcli");
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Drops the program name, so the command word is args[0].
    QStringList args = QCoreApplication::arguments().mid(1);
    if (!args.isEmpty() && (args[0] == "--version" || args[0] == "-v")) {
        out << VersionLine(QStringLiteral("zkcli")) << Qt::endl;
        return ExitCode::Ok;
    }
    // With no arguments, the usage goes to err with the Usage exit code; an explicit --help or -h
    // prints it to out and succeeds.
    if (args.isEmpty() || args[0] == "--help" || args[0] == "-h") {
        (args.isEmpty() ? err : out) << Help() << ExitCodeHelp;
        return args.isEmpty() ? ExitCode::Usage : ExitCode::Ok;
    }
    // The command's function receives only the words after the command word.
    const QString command = args.takeFirst();
    // The warning is skipped when --decimal-point is given either as its own word or in the
    // "--decimal-point=" form.
    const std::string unusable = UnusableLocaleDecimalSeparator();
    if (!unusable.empty() && !args.contains(QStringLiteral("--decimal-point")) &&
        !std::any_of(args.begin(), args.end(), [](const QString& a) {
            return a.startsWith(QStringLiteral("--decimal-point="));
        })) {
        err << "zkcli: the locale's decimal separator " << QString::fromStdString(unusable)
            << " cannot be written in the program's files; numbers use '.' (see --decimal-point)\n";
    }
    // Lookup in the std::map is an exact, case-sensitive match on the command word; each entry has
    // the same signature of words, out and err.
    const std::map<QString, std::function<int(const QStringList&, QTextStream&, QTextStream&)>>
        commands = {
            {"analyse", RunAnalyseCommand},
            {"calibrate", RunCalibrateCommand},
            {"instrument", [](const QStringList& a, QTextStream& o,
                              QTextStream& e) { return RunInstrumentCommand(a, o, e); }},
            {"convert", RunConvertCommand},
            {"export", RunExportCommand},
            {"import", RunImportCommand},
            {"library", RunLibraryCommand},
            {"locate", RunLocateCommand},
            {"print", RunPrintCommand},
        };
    const auto it = commands.find(command);
    // An unknown command prints the message followed by the full usage to err.
    if (it == commands.end()) {
        err << "zkcli: unknown command " << command << "\n\n" << Help() << ExitCodeHelp;
        return ExitCode::Usage;
    }
    const int status = it->second(args, out, err);
    // Both streams are flushed before returning, so buffered text is not lost when main exits.
    out.flush();
    err.flush();
    return status;
}
