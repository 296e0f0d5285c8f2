#include "cli/InstrumentCommand.h"

#include "cli/AnalysisSetup.h"
#include "cli/CliSupport.h"
#include "core/FileDialogs.h"
#include "core/NumberFormat.h"
#include "core/SampleFiles.h"
#include "instrument/SpecConfig.h"
#include "library/PeakListFile.h"
#include "workstation/Workstation.h"

#include <QFileInfo>

namespace {

// Used as the command name in every usage error.
const QString Command = QStringLiteral("instrument");

// Help text given to SetUpParser; it lists the subcommands that RunInstrumentCommand dispatches
// on.
const char* const Description =
    "Talks to the spectrometer on the serial port PORT (on Linux a device such as\n"
    "/dev/ttyUSB0, or the link of a running simulator, see `ports`).\n"
    "\n"
    "Subcommands:\n"
    "  ports                          list the serial ports that can be opened\n"
    "  info                           show the instrument's information\n"
    "  read-sample -o FILE.vtb [--background-out BG.vtb]\n"
    "                                 read the current sample (and, when the\n"
    "                                 instrument subtracts its background, the\n"
    "                                 background sample) into sample files\n"
    "  read-background -o FILE.vtb    read the stored background sample\n"
    "  download BASE.vtb              read every stored sample into files\n"
    "                                 BASE_SN<serial>_ID<id>_<i>.vtb\n"
    "  clear-memory --yes             delete all stored samples\n"
    "  reset-id --yes                 set the unique sample ID counter to zero\n"
    "  config [--threshold N] [--time-to-peak N] [--subtract-background on|off]\n"
    "         [--dl-peak N]           print the measuring configuration; with options,\n"
    "                                 change it (whole numbers above 0; --dl-peak is\n"
    "                                 an index into the instrument's peak list, -1 for\n"
    "                                 none) and write it back\n"
    "  send-peaklist FILE.gpl|SAMPLE.vtb      send a peak list\n"
    "  send-calibration FILE.ewcal|SAMPLE.vtb send the energy and peak-width calibration\n"
    "  send-efficiency FILE.rcal|SAMPLE.vtb   send the efficiency calibration";

// The dialogs' messages on standard error; no questions are asked.
class TConsolePrompt : public TPrompt {
public:
    // Holds a reference to the error stream, which must outlive the prompt.
    explicit TConsolePrompt(QTextStream& err) : Err(err) {}
    void ShowMessage(const QString& text) override { Err << text << Qt::endl; }
    // Every confirmation is declined, so nothing that depends on one goes ahead without a user.
    bool Confirm(const QString&, const QString&) override { return false; }
    // Unsaved-changes questions are answered with Cancel.
    TUnsavedAnswer AskUnsavedChanges(const QString&, const QString&) override {
        return TUnsavedAnswer::Cancel;
    }
    // Both file dialogs return an empty name, as if the user had cancelled.
    QString OpenFileName(const TFileDialogOptions&) override { return {}; }
    QString SaveFileName(const TFileDialogOptions&) override { return {}; }
    // Text input is always refused, and the text argument is left untouched.
    bool InputText(const QString&, const QString&, QString&) override { return false; }

private:
    QTextStream& Err;
};

// The configuration dialog without a window: the options replace the texts
// the dialog would show, and the dialog's rules apply as if OK was clicked.
struct TConfigOptions {
    // A null string means the option was absent, while an option given with an empty value still
    // counts as given; Any depends on that difference.
    QString Threshold, TimeToPeak, Subtract, DlPeak;
    bool Any() const {
        return !Threshold.isNull() || !TimeToPeak.isNull() || !Subtract.isNull() ||
               !DlPeak.isNull();
    }
};

class TConsoleConfigView : public TSpecConfigView {
public:
    explicit TConsoleConfigView(const TConfigOptions& options) : Options(options) {}

    // Only the fields whose option was given are overwritten, and the rest keep what the dialog
    // put there. The return value stands for OK: with no option given it reports a cancel.
    bool Execute(TSpecConfigFields& fields) override {
        if (!Options.Threshold.isNull()) {
            fields.PeakThreshold = Options.Threshold;
        }
        if (!Options.TimeToPeak.isNull()) {
            fields.TimeToPeak = Options.TimeToPeak;
        }
        if (!Options.Subtract.isNull()) {
            // Any text other than "on" gives false; the caller accepts only "on" and "off".
            fields.SubtractBackground = Options.Subtract == QLatin1String("on");
        }
        if (!Options.DlPeak.isNull()) {
            // The caller has already checked that this is a whole number; -1 selects no peak.
            fields.PeakIndex = Options.DlPeak.toInt();
        }
        return Options.Any();
    }

private:
    TConfigOptions Options;
};

// Numbers are printed with the locale's decimal separator, because this command has no
// --decimal-point option.
void PrintConfig(const TPeakList& peakList, const TSpecConfig& config, QTextStream& out) {
    const char sep = LocaleDecimalSeparator();
    const float threshold = config.PeakThreshold;
    const float limit = config.RequestedDL;
    const std::uint16_t timeToPeak = config.TimeToPeak;
    const int mode = config.Mode;
    const int index = config.PeakIndexDL;
    out << "Peak threshold [mV]: " << QString::fromStdString(FormatGeneral(threshold, sep)) << "\n";
    out << "Time to peak [us]: " << timeToPeak << "\n";
    // Bit 0 of Mode is read as the subtract-background flag; the whole Mode value is printed on
    // the next line as well.
    out << "Subtract background: " << ((mode & 1) != 0 ? "on" : "off") << "\n";
    out << "Mode: " << mode << "\n";
    out << "Requested detection limit: " << QString::fromStdString(FormatGeneral(limit, sep))
        << "\n";
    out << "Detection limit peak: " << index << "\n";
    // Entries are numbered from 0, and these are the numbers that --dl-peak takes.
    const int peaks = UsablePeaks(peakList);
    for (int i = 0; i < peaks; ++i) {
        const TPeakEntry peak = peakList.Peak[i];
        out << "  " << i << ": " << SpecConfigPeakItem(peak) << "\n";
    }
    out.flush();
}

// The suffix is compared case-insensitively: "a.VTB" is a sample file, while "a.vtb.bak" is not.
bool IsSampleFile(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("vtb"), Qt::CaseInsensitive) == 0;
}

// Loads what a send subcommand transfers into the session's measured
// sample, through the operations the main window's menus use.
bool LoadForSending(const QString& what, const QString& path, TWorkstation& session,
                    QTextStream& err) {
    // A .vtb file is opened as a whole sample for every send subcommand; any other file is read in
    // the format that the subcommand names.
    TCommandResult result;
    if (IsSampleFile(path)) {
        return ReportOpened(session.OpenSample(path, TSampleName::Any), path, err);
    }
    if (what == QLatin1String("send-peaklist")) {
        TPeakList list{};
        // A non-empty error fails the load before the session is touched.
        const QString error = ReadPeakListFile(path, list);
        if (!error.isEmpty()) {
            err << error << "\n";
            return false;
        }
        // The list is stored under the file's bare name.
        result = session.ReplacePeakList(list, FileNameOnly(path));
    } else if (what == QLatin1String("send-calibration")) {
        result = session.OpenEWCal(path);
    } else {
        // Reached only by send-efficiency, because the caller passes only the three send
        // subcommands.
        result = session.OpenRCal(path);
    }
    // Messages are printed whether the load succeeded or failed.
    for (const QString& message : result.Messages) {
        err << message << "\n";
    }
    return result.Ok();
}

bool SaveSample(const QString& path, const TSampleFile& sample, QTextStream& err) {
    QString error;
    if (!WriteSampleFile(path, sample, error)) {
        err << error << "\n";
        return false;
    }
    return true;
}

// Success messages are results; failure messages go to standard error.
int Report(const TCommandResult& result, QTextStream& out, QTextStream& err) {
    // When the result is OK its messages are results and go to out; otherwise they go to err.
    QTextStream& stream = result.Ok() ? out : err;
    for (const QString& message : result.Messages) {
        stream << message << "\n";
    }
    out.flush();
    err.flush();
    // The result's status is the exit code, so TCommandResult status values double as exit codes.
    return static_cast<int>(result.Status);
}

} // namespace

// The link goes both to the port listing and to the session, so every port access uses it.
int RunInstrumentCommand(const QStringList& args, QTextStream& out, QTextStream& err,
                         const TInstrumentLink& link) {
    QCommandLineParser parser;
    SetUpParser(parser, QString::fromLatin1(Description));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("The serial port of the instrument."),
                                  QStringLiteral("PORT"));
    const QCommandLineOption output(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("read-sample, read-background: the file to "
                                                   "write."),
                                    QStringLiteral("FILE.vtb"));
    const QCommandLineOption backgroundOut(
        QStringLiteral("background-out"),
        QStringLiteral("read-sample: also write the background sample here."),
        QStringLiteral("BG.vtb"));
    const QCommandLineOption yes(QStringLiteral("yes"),
                                 QStringLiteral("clear-memory, reset-id: confirm."));
    const QCommandLineOption threshold(QStringLiteral("threshold"),
                                       QStringLiteral("config: peak threshold in mV."),
                                       QStringLiteral("N"));
    const QCommandLineOption timeToPeak(QStringLiteral("time-to-peak"),
                                        QStringLiteral("config: time to peak in us."),
                                        QStringLiteral("N"));
    const QCommandLineOption subtractBackground(
        QStringLiteral("subtract-background"),
        QStringLiteral("config: the instrument subtracts its background."),
        QStringLiteral("on|off"));
    const QCommandLineOption dlPeak(QStringLiteral("dl-peak"),
                                    QStringLiteral("config: detection limit peak index, -1 for "
                                                   "none."),
                                    QStringLiteral("N"));
    parser.addOptions(
        {port, output, backgroundOut, yes, threshold, timeToPeak, subtractBackground, dlPeak});
    parser.addPositionalArgument(QStringLiteral("SUBCOMMAND"),
                                 QStringLiteral("What to do (see above)."));
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("download, send-*: the file."),
                                 QStringLiteral("[FILE]"));
    if (const std::optional<int> code = ParseArguments(parser, Command, args, out, err)) {
        return *code;
    }
    // The first positional word is the subcommand; whatever remains counts as the files checked by
    // allowOnly.
    QStringList words = parser.positionalArguments();
    if (words.isEmpty()) {
        return UsageError(parser, Command, QStringLiteral("no subcommand"), err);
    }
    const QString subcommand = words.takeFirst();
    const auto usage = [&](const QString& reason) {
        return UsageError(parser, Command, reason, err);
    };
    // Options and file count that a subcommand accepts.
    const auto allowOnly = [&](const QList<QCommandLineOption>& allowed, int fileCount) -> QString {
        // Returns the first problem as text, or an empty string when everything fits. --port is
        // always allowed, and each given name is checked against all of an allowed option's names.
        // Names appear as typed, so `info -o x` gives "--o does not belong to info".
        for (const QString& name : parser.optionNames()) {
            bool ok = name == QLatin1String("port");
            for (const QCommandLineOption& option : allowed) {
                ok = ok || option.names().contains(name);
            }
            if (!ok) {
                return QStringLiteral("--") + name + QStringLiteral(" does not belong to ") +
                       subcommand;
            }
        }
        // The count must match exactly: download with two files gives "download needs one file".
        if (words.size() != fileCount) {
            return fileCount == 0 ? subcommand + QStringLiteral(" takes no file")
                                  : subcommand + QStringLiteral(" needs one file");
        }
        return {};
    };

    // Handled before the port check because listing ports needs no port.
    if (subcommand == QLatin1String("ports")) {
        if (const QString problem = allowOnly({}, 0); !problem.isEmpty()) {
            return usage(problem);
        }
        for (const QString& name : AvailablePortNames(link)) {
            out << name << "\n";
        }
        out.flush();
        return ExitCode::Ok;
    }
    // Every subcommand below needs a port, so the check happens once, before the session is made.
    const QString portName = parser.value(port);
    if (portName.isEmpty()) {
        return usage(QStringLiteral("--port PORT is required"));
    }

    TWorkstation session(link);
    if (subcommand == QLatin1String("info")) {
        if (const QString problem = allowOnly({}, 0); !problem.isEmpty()) {
            return usage(problem);
        }
        return Report(session.ReadInstrumentInfo(portName), out, err);
    }
    if (subcommand == QLatin1String("read-sample")) {
        if (const QString problem = allowOnly({output, backgroundOut}, 0); !problem.isEmpty()) {
            return usage(problem);
        }
        if (!parser.isSet(output)) {
            return usage(QStringLiteral("read-sample needs -o FILE.vtb"));
        }
        // A failed read is reported and nothing is written.
        const TCommandResult result = session.ReadCurrentSample(portName);
        if (!result.Ok()) {
            return Report(result, out, err);
        }
        const TAnalysisState& state = session.State();
        // The measured sample is written first; if the background write fails afterwards, the
        // first file stays on disk.
        if (!SaveSample(parser.value(output), state.MeasuredSample, err)) {
            return ExitCode::WriteFailed;
        }
        if (parser.isSet(backgroundOut)) {
            // A background sample that was not read is only a note, and the subcommand still
            // succeeds.
            if (IsTrue(state.BackgroundSample.Valid)) {
                if (!SaveSample(parser.value(backgroundOut), state.BackgroundSample, err)) {
                    return ExitCode::WriteFailed;
                }
            } else {
                err << "The instrument does not subtract a background; no background sample "
                       "was read.\n";
            }
        }
        out << "Sample read from instrument SN:"
            << state.MeasuredSample.Sample.Parameter.SerialNumber << "\n";
        out.flush();
        err.flush();
        return ExitCode::Ok;
    }
    if (subcommand == QLatin1String("read-background")) {
        if (const QString problem = allowOnly({output}, 0); !problem.isEmpty()) {
            return usage(problem);
        }
        if (!parser.isSet(output)) {
            return usage(QStringLiteral("read-background needs -o FILE.vtb"));
        }
        const TCommandResult result = session.ReadBackgroundSample(portName);
        // The file is written only after a successful read; a failed write returns WriteFailed,
        // and Report is skipped in that case.
        if (result.Ok() &&
            !SaveSample(parser.value(output), session.State().BackgroundSample, err)) {
            return ExitCode::WriteFailed;
        }
        return Report(result, out, err);
    }
    if (subcommand == QLatin1String("download")) {
        if (const QString problem = allowOnly({}, 1); !problem.isEmpty()) {
            return usage(problem);
        }
        QString base = words[0];
        // Only a missing suffix is added: "mem" becomes "mem.vtb", while "mem.dat" stays as it is.
        if (QFileInfo(base).suffix().isEmpty()) {
            base += QStringLiteral(".vtb");
        }
        // Progress goes to standard error, so standard output carries only result messages.
        TConsoleProgress progress(err);
        return Report(session.DownloadMemory(portName, base, progress), out, err);
    }
    if (subcommand == QLatin1String("clear-memory") || subcommand == QLatin1String("reset-id")) {
        if (const QString problem = allowOnly({yes}, 0); !problem.isEmpty()) {
            return usage(problem);
        }
        // Checked after allowOnly, so a wrong option is reported before a missing --yes.
        if (!parser.isSet(yes)) {
            return usage(subcommand + QStringLiteral(" needs --yes"));
        }
        return Report(subcommand == QLatin1String("clear-memory") ? session.ClearMemory(portName)
                                                                  : session.ResetSampleID(portName),
                      out, err);
    }
    if (subcommand == QLatin1String("config")) {
        if (const QString problem =
                allowOnly({threshold, timeToPeak, subtractBackground, dlPeak}, 0);
            !problem.isEmpty()) {
            return usage(problem);
        }
        TConfigOptions options;
        // An absent option stays null, which TConfigOptions::Any and Execute treat as "not given".
        options.Threshold = parser.isSet(threshold) ? parser.value(threshold) : QString();
        options.TimeToPeak = parser.isSet(timeToPeak) ? parser.value(timeToPeak) : QString();
        if (parser.isSet(subtractBackground)) {
            options.Subtract = parser.value(subtractBackground);
            // The value must be exactly lowercase "on" or "off".
            if (options.Subtract != QLatin1String("on") &&
                options.Subtract != QLatin1String("off")) {
                return usage(QStringLiteral("--subtract-background takes on or off"));
            }
        }
        if (parser.isSet(dlPeak)) {
            bool ok = false;
            // Only whole numbers in base 10 pass: "-1" is accepted, while "1.5" is rejected.
            // Threshold and time to peak are passed on unchecked, and the dialog's rules judge
            // them.
            parser.value(dlPeak).toInt(&ok);
            if (!ok) {
                return usage(QStringLiteral("--dl-peak takes a whole number"));
            }
            options.DlPeak = parser.value(dlPeak);
        }
        TSpecConfig config{};
        TPeakList peakList{};
        // The configuration is always read and printed first, so the output shows the values from
        // before any change.
        const TCommandResult read = session.ReadSpecConfiguration(portName, config, peakList);
        if (!read.Ok()) {
            return Report(read, out, err);
        }
        PrintConfig(peakList, config, out);
        if (!options.Any()) {
            return ExitCode::Ok; // only printed
        }
        TConsoleConfigView view(options);
        TConsolePrompt prompt(err);
        TSpecConfigFields fields;
        // A false result ends with NotConfirmed before anything is written to the instrument.
        if (!RunSpecConfigDialog(view, prompt, peakList, config, fields,
                                 LocaleDecimalSeparator())) {
            return ExitCode::NotConfirmed;
        }
        return Report(session.WriteSpecConfiguration(portName, config), out, err);
    }
    if (subcommand == QLatin1String("send-peaklist") ||
        subcommand == QLatin1String("send-calibration") ||
        subcommand == QLatin1String("send-efficiency")) {
        if (const QString problem = allowOnly({}, 1); !problem.isEmpty()) {
            return usage(problem);
        }
        // On a load failure the messages have already been printed, and nothing is sent.
        if (!LoadForSending(subcommand, words[0], session, err)) {
            return ExitCode::InputFailed;
        }
        if (subcommand == QLatin1String("send-peaklist")) {
            return Report(session.TransmitPeakList(portName), out, err);
        }
        if (subcommand == QLatin1String("send-calibration")) {
            return Report(session.TransmitCalibration(portName), out, err);
        }
        return Report(session.TransmitEfficiency(portName), out, err);
    }
    // Any other word reaches this point, including a misspelt subcommand.
    return usage(QStringLiteral("unknown subcommand ") + subcommand);
}
