/*
 * Provides the option set and the steps shared by commands that analyse a sample. These steps open
 * the sample and an optional background, set background subtraction and an optional replacement
 * peak list, then solve doublets and trapezoids and load the uncertainty settings.
 * OpenAnalysisSamples must run before SolveAnalysis, which counts the peaks of the sample opened
 * there. Both return an exit code when the command must stop and std::nullopt to go on, and both
 * write their errors and notes to the error stream.
 */
#include "cli/AnalysisSetup.h"

#include "cli/CliSupport.h"
#include "core/FileDialogs.h"
#include "library/PeakListFile.h"

#include <QFileInfo>

#include <optional>

TAnalysisSetupOptions MakeAnalysisSetupOptions() {
    return {
        QCommandLineOption(QStringLiteral("background"),
                           QStringLiteral("Use this sample as the background sample."),
                           QStringLiteral("BG.vtb")),
        QCommandLineOption(QStringLiteral("subtract"),
                           QStringLiteral("Check \"Background Subtraction\".")),
        QCommandLineOption(
            QStringLiteral("uncertainties"),
            QStringLiteral("Uncertainty settings (default: UncertaintySettings.usf in the working "
                           "directory)."),
            QStringLiteral("F.usf"), QStringLiteral("UncertaintySettings.usf")),
        QCommandLineOption(
            QStringLiteral("peaklist"),
            QStringLiteral("Replace the sample's peak list first, as the peak list editor's \"Use "
                           "Peak List\" does."),
            QStringLiteral("LIST.gpl")),
        QCommandLineOption(QStringLiteral("doublets"),
                           QStringLiteral("Solve doublets before the run.")),
        QCommandLineOption(
            QStringLiteral("trapezoid"),
            QStringLiteral("Measure all or the given peaks (indices from 0) by the trapezoid "
                           "method before the run."),
            QStringLiteral("all|I,J,..")),
    };
}

void WriteMessages(const TCommandResult& result, QTextStream& err, const char* prefix) {
    for (const QString& message : result.Messages) {
        err << prefix << message << Qt::endl;
    }
}

bool OpenSampleFile(TWorkstation& session, const QString& path, QTextStream& err,
                    TSampleRole role) {
    // A missing file gets its own message here, before the session tries to open it.
    if (!QFileInfo::exists(path)) {
        err << "Could not open " << path << ": no such file" << Qt::endl;
        return false;
    }
    return ReportOpened(role == TSampleRole::Background ? session.OpenBackground(path)
                                                        : session.OpenSample(path),
                        path, err);
}

bool ReportOpened(const TCommandResult& result, const QString& path, QTextStream& err) {
    // CommandNotRun is reported as a name without the .vtb ending; any other status writes its
    // messages and passes on the result's Ok().
    if (result.Status == CommandNotRun) {
        err << path << ": not a sample file (the name must end in .vtb)" << Qt::endl;
        return false;
    }
    WriteMessages(result, err);
    return result.Ok();
}

std::optional<int> OpenAnalysisSamples(TWorkstation& session, const QCommandLineParser& parser,
                                       const TAnalysisSetupOptions& options, const QString& file,
                                       QTextStream& err) {
    // The background is opened before the sample, and a failure to open either ends the command
    // with InputFailed.
    if (parser.isSet(options.Background)) {
        if (!OpenSampleFile(session, parser.value(options.Background), err,
                            TSampleRole::Background)) {
            return ExitCode::InputFailed;
        }
    }
    if (!OpenSampleFile(session, file, err)) {
        return ExitCode::InputFailed;
    }
    const TAnalysisState& state = session.State();
    if (parser.isSet(options.Background)) {
        const QString message =
            BackgroundCompatibilityMessage(state.MeasuredSample, state.BackgroundSample);
        if (!message.isEmpty()) {
            err << "warning: " << message << Qt::endl;
        }
    }
    // The box's own message was given above for --background.
    session.SetBackgroundSubtraction(parser.isSet(options.Subtract));

    if (parser.isSet(options.PeakList)) {
        const QString path = parser.value(options.PeakList);
        // The file is read over a copy of the sample's current list; on a read error the session's
        // list is left as it was.
        TPeakList list = state.MeasuredSample.PeakList;
        const QString error = ReadPeakListFile(path, list);
        if (!error.isEmpty()) {
            err << error << Qt::endl;
            return ExitCode::InputFailed;
        }
        // The replacement is recorded under the file name without its folder.
        session.ReplacePeakList(list, FileNameOnly(path));
    }
    return std::nullopt;
}

std::optional<int> SolveAnalysis(TWorkstation& session, const QCommandLineParser& parser,
                                 const TAnalysisSetupOptions& options, const QString& command,
                                 QTextStream& err, QStringList* notesGiven) {
    // Counted after OpenAnalysisSamples, so the count reflects a --peaklist replacement.
    const int peaks = UsablePeaks(session.State().MeasuredSample.PeakList);
    std::optional<TBoolArray> selection;
    if (parser.isSet(options.Trapezoid)) {
        selection = TBoolArray{};
        // Every part is checked before anything is solved, so a bad --trapezoid stops the command
        // with nothing solved. The word all marks every usable peak and can be mixed with indices,
        // and a repeated index simply stays marked. Example with 4 usable peaks: 1,3 marks peaks 1
        // and 3, while 4 or an empty part gives the usage error.
        for (const QString& part : parser.value(options.Trapezoid).split(',')) {
            bool ok = false;
            const int index = part.toInt(&ok);
            if (part == "all") {
                for (int i = 0; i < peaks; ++i) {
                    (*selection)[i] = true;
                }
            } else if (ok && index >= 0 && index < peaks) {
                (*selection)[index] = true;
            } else {
                return UsageError(parser, command,
                                  QStringLiteral("--trapezoid takes all or peak indices 0 to %1, "
                                                 "not %2")
                                      .arg(peaks - 1)
                                      .arg(part),
                                  err);
            }
        }
    }
    // Doublets are solved before trapezoids; their results are kept and any messages are printed
    // as notes.
    if (parser.isSet(options.Doublets)) {
        if (const std::optional<TDoubletSolverResult> solved = session.SolveDoublets()) {
            WriteMessages(session.KeepDoubletResults(*solved, true), err, "note: ");
        }
    }
    if (selection) {
        session.SolveTrapezoid(selection);
    }

    // When the option is not set, this yields its default UncertaintySettings.usf, a path relative
    // to the working directory.
    const QString uncertaintyPath = parser.value(options.Uncertainties);
    QString loadError;
    TUncertaintySettings uncertainties = session.Uncertainties();
    const TUncertaintyLoadStatus loaded =
        LoadUncertaintySettings(uncertainties, loadError, uncertaintyPath);
    // The session gets the settings back whatever the load status; they started as the session's
    // current ones.
    session.SetUncertainties(uncertainties);
    QString note;
    // A missing or unreadable settings file does not stop the run; only the total uncertainties
    // are left out, as the note says.
    if (loaded == TUncertaintyLoadStatus::NotFound) {
        note =
            QStringLiteral("note: no uncertainty settings in %1; total uncertainties are left out")
                .arg(uncertaintyPath);
    } else if (loaded != TUncertaintyLoadStatus::Loaded) {
        note = QStringLiteral("note: %1; total uncertainties are left out").arg(loadError);
    }
    // With a note list, a note already printed for an earlier file is not repeated; without one,
    // every note is printed.
    if (!note.isEmpty() && (notesGiven == nullptr || !notesGiven->contains(note))) {
        err << note << Qt::endl;
        if (notesGiven != nullptr) {
            *notesGiven << note;
        }
    }
    return std::nullopt;
}
