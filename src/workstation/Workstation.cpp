/*
 * Carries out the workstation's commands on one shared AnalysisState: the measured and background
 * samples, the origin of each calibration and of the peak list, the solver results and the clipped
 * analysis setup. Each command returns a TCommandResult that tells the window what to refresh,
 * what happened, which messages to show and the new caption. Reading calibrations or replacing the
 * peak list invalidates the solver results, and edits mark the sample unsaved; opening or saving
 * the sample clears the mark. Solvers run on a working copy prepared with the background
 * subtraction flag in force.
 */
#include "workstation/Workstation.h"

#include "analysis/BackgroundSubtraction.h"
#include "core/FileDialogs.h"
#include "core/SampleFiles.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

namespace {

// A default result carrying only the requested refresh.
TCommandResult Refreshed(TRefresh refresh) {
    TCommandResult result;
    result.Refresh = refresh;
    return result;
}

// Status only, with no refresh and no message.
TCommandResult NotRun() {
    TCommandResult result;
    result.Status = CommandNotRun;
    return result;
}

// A failed result carrying one message for the user.
TCommandResult Failed(const QString& message) {
    TCommandResult result;
    result.Status = CommandFailed;
    result.Messages << message;
    return result;
}

} // namespace

// The serial number is appended as a plain decimal: 42 gives the translated text followed by "42".
QString InstrumentOrigin(std::uint16_t serialNumber) {
    return QCoreApplication::translate("TWorkstation", "read from instrument SN:") +
           QString::number(serialNumber);
}

// Adds the background, scaled by the ratio of the sample intervals, back onto the measured
// spectrum. Nothing happens when size or offset differ or either interval is zero, which also
// rules out dividing by zero. With intervals 3600 and 7200 the ratio is 0.5, and a channel of 10
// over a background of 40 becomes 30.
void AddBackgroundBack(TSampleFile& measured, const TSampleFile& background) {
    const std::uint16_t measuredSize = measured.Sample.Spectrum.Size;
    const std::uint16_t measuredOffset = measured.Sample.Spectrum.Offset;
    const std::uint16_t backgroundSize = background.Sample.Spectrum.Size;
    const std::uint16_t backgroundOffset = background.Sample.Spectrum.Offset;
    const std::uint32_t measuredTime = measured.Sample.Parameter.SampleInterval;
    const std::uint32_t backgroundTime = background.Sample.Parameter.SampleInterval;
    if (measuredSize != backgroundSize || measuredOffset != backgroundOffset || measuredTime == 0 ||
        backgroundTime == 0) {
        return;
    }
    const double ratio = static_cast<double>(measuredTime) / static_cast<double>(backgroundTime);
    // Never more than MaxChannels channels are touched, whatever size the spectrum claims.
    const int channels = std::min<int>(measuredSize, MaxChannels);
    for (int i = 0; i < channels; ++i) {
        const double sum = static_cast<double>(measured.Sample.Spectrum.Channel[i]) +
                           ratio * static_cast<double>(background.Sample.Spectrum.Channel[i]);
        measured.Sample.Spectrum.Channel[i] = ToSingle(sum);
    }
}

TWorkstation::TWorkstation(TInstrumentLink link) : InstrumentLink(std::move(link)) {}

TAnalysisRun TWorkstation::Analyse(const TAnalysisOptions& options) {
    TAnalysisOptions withSubtraction = options;
    // The caller's subtraction choice is replaced by the workstation's own flag, so every analysis
    // follows the main window's setting.
    withSubtraction.BackgroundSubtraction = SubtractBackground;
    return AnalyseSample(AnalysisState, withSubtraction, UncertaintiesInForce);
}

QString TWorkstation::PrintTitle() const {
    // Either separator cuts; without one, lastIndexOf gives -1 and mid(0) keeps the whole caption.
    // "C:\a\b.vtb" gives "b.vtb".
    const qsizetype cut = std::max(CurrentCaption.lastIndexOf(QLatin1Char('/')),
                                   CurrentCaption.lastIndexOf(QLatin1Char('\\')));
    return CurrentCaption.mid(cut + 1);
}

bool TWorkstation::HasUnsavedChanges() const {
    // An invalid sample never counts as unsaved, so there is nothing to ask about.
    return Unsaved && IsTrue(AnalysisState.MeasuredSample.Valid);
}

QString TWorkstation::MarkedCaption() const {
    return HasUnsavedChanges() ? QStringLiteral("* ") + CurrentCaption : CurrentCaption;
}

TSampleFile TWorkstation::WorkingCopy() {
    bool subtracted = false;
    // Whether subtraction was actually done is not needed here and is dropped.
    return PrepareWorkingCopy(AnalysisState.MeasuredSample, AnalysisState.BackgroundSample,
                              SubtractBackground, subtracted);
}

void TWorkstation::InvalidateSolverResults() {
    AnalysisState.DoubletResults.Valid = false;
    AnalysisState.TrapezoidResults.Valid = false;
}

void TWorkstation::SetSampleOrigins(const QString& origin) {
    AnalysisState.EWCalOrigin = origin;
    AnalysisState.EfficiencyOrigin = origin;
    AnalysisState.PeakListOrigin = origin;
    AnalysisState.SampleOrigin = origin;
}

// --- Files ------------------------------------------------------------------

TCommandResult TWorkstation::OpenSample(const QString& path, TSampleName name) {
    // Only the Vtb kind of name insists on the exact extension; other kinds read any path.
    if (name == TSampleName::Vtb && !HasExactExtension(path, SampleFileExtension)) {
        return NotRun();
    }
    TCommandResult result = Refreshed(TRefresh::PeakSelection);
    QString error;
    // The file is read into a copy, so a failed read leaves the measured sample as it was.
    TSampleFile sample = AnalysisState.MeasuredSample;
    if (ReadSampleFile(path, sample, error)) {
        AnalysisState.MeasuredSample = sample;
        SetSampleOrigins(FileNameOnly(path));
        result.Comment = CommentToText(AnalysisState.MeasuredSample);
        OwnFile = path;
        Unsaved = false;
        result.Outcome = tr("Opened %1").arg(NativePath(path));
    } else {
        result.Status = CommandFailed;
        result.Messages << error;
    }
    // The caption shows the path even after a failure, and solver results are invalidated in both
    // cases.
    result.Caption = CurrentCaption = NativePath(path);
    InvalidateSolverResults();
    return result;
}

TCommandResult TWorkstation::OpenBackground(const QString& path) {
    if (!HasExactExtension(path, SampleFileExtension)) {
        return NotRun();
    }
    QString error;
    // The background starts from a zeroed sample, not from the present one.
    TSampleFile sample{};
    if (!ReadSampleFile(path, sample, error)) {
        return Failed(error);
    }
    AnalysisState.BackgroundSample = sample;
    AnalysisState.BackgroundOrigin = FileNameOnly(path);
    return Refreshed(TRefresh::Analysis);
}

TCommandResult TWorkstation::SaveSample(const QString& path) {
    QString error;
    if (!WriteSampleFile(path, AnalysisState.MeasuredSample, error)) {
        return Failed(error);
    }
    AnalysisState.SampleOrigin = FileNameOnly(path);
    OwnFile = path;
    Unsaved = false;
    TCommandResult result;
    result.Caption = CurrentCaption = NativePath(path);
    result.Outcome = tr("Saved to %1").arg(NativePath(path));
    return result;
}

TCommandResult TWorkstation::OpenEWCal(const QString& path) {
    TEnergyCalibration ecal{};
    TPeakWidthCalibration wcal{};
    QString error;
    if (!ReadEWCalFile(path, ecal, wcal, error)) {
        return Failed(error);
    }
    AnalysisState.EWCalOrigin = FileNameOnly(path);
    AnalysisState.MeasuredSample.Calibration.ECal = ecal;
    AnalysisState.MeasuredSample.Calibration.WCal = wcal;
    AnalysisState.MeasuredSample.CalibrationType = 0;
    InvalidateSolverResults();
    MarkUnsaved();
    // Unlike the efficiency calibration below, this asks for a peak selection refresh, not only an
    // analysis refresh.
    TCommandResult result = Refreshed(TRefresh::PeakSelection);
    result.Outcome = tr("Energy / peak width calibration taken from %1").arg(NativePath(path));
    return result;
}

TCommandResult TWorkstation::SaveEWCal(const QString& path) {
    const TDetectorCalibration& cal = AnalysisState.MeasuredSample.Calibration;
    QString error;
    if (!WriteEWCalFile(path, cal.ECal, cal.WCal, error)) {
        return Failed(error);
    }
    TCommandResult result;
    result.Outcome = tr("Energy / peak width calibration saved to %1").arg(NativePath(path));
    return result;
}

TCommandResult TWorkstation::OpenRCal(const QString& path) {
    TEfficiencyCalibration rcal{};
    QString error;
    if (!ReadRCalFile(path, rcal, error)) {
        return Failed(error);
    }
    AnalysisState.EfficiencyOrigin = FileNameOnly(path);
    AnalysisState.MeasuredSample.Calibration.RCal = rcal;
    InvalidateSolverResults();
    MarkUnsaved();
    TCommandResult result = Refreshed(TRefresh::Analysis);
    result.Outcome = tr("Efficiency calibration taken from %1").arg(NativePath(path));
    return result;
}

TCommandResult TWorkstation::SaveRCal(const QString& path) {
    QString error;
    if (!WriteRCalFile(path, AnalysisState.MeasuredSample.Calibration.RCal, error)) {
        return Failed(error);
    }
    TCommandResult result;
    result.Outcome = tr("Efficiency calibration saved to %1").arg(NativePath(path));
    return result;
}

// --- Main window commands -----------------------------------------------------

TCommandResult TWorkstation::UseAsBackground() {
    // Even an invalid sample is copied, which leaves no usable background; the outcome says so.
    AnalysisState.BackgroundSample = AnalysisState.MeasuredSample;
    AnalysisState.BackgroundOrigin = AnalysisState.SampleOrigin;
    TCommandResult result = Refreshed(TRefresh::Analysis);
    if (!IsTrue(AnalysisState.BackgroundSample.Valid)) {
        result.Outcome = tr("No valid sample: there is no background now");
    } else if (AnalysisState.BackgroundOrigin.isEmpty()) {
        result.Outcome = tr("Background set");
    } else {
        result.Outcome = tr("Background set: %1").arg(AnalysisState.BackgroundOrigin);
    }
    return result;
}

TCommandResult TWorkstation::SetBackgroundSubtraction(bool checked) {
    SubtractBackground = checked;
    TCommandResult result = Refreshed(TRefresh::Analysis);
    if (checked) {
        // Compatibility is checked only when subtraction is switched on; an empty message means no
        // complaint, and the command still succeeds.
        const QString message = BackgroundCompatibilityMessage(AnalysisState.MeasuredSample,
                                                               AnalysisState.BackgroundSample);
        if (!message.isEmpty()) {
            result.Messages << message;
        }
    }
    return result;
}

TCommandResult TWorkstation::SetUncertainties(const TUncertaintySettings& settings) {
    UncertaintiesInForce = settings;
    return {};
}

void TWorkstation::SetComment(const QString& text) {
    const QString before = CommentToText(AnalysisState.MeasuredSample);
    TextToComment(AnalysisState.MeasuredSample, text);
    // The comparison is of the text after storing and reading back, so text that stores the same
    // way leaves the unsaved mark alone.
    if (CommentToText(AnalysisState.MeasuredSample) != before) {
        MarkUnsaved();
    }
}

TCommandResult TWorkstation::ReplacePeakList(const TPeakList& list, const QString& origin) {
    // The lists are compared byte for byte, so any difference, even in unused entries, marks the
    // sample unsaved.
    if (std::memcmp(&AnalysisState.MeasuredSample.PeakList, &list, sizeof list) != 0) {
        MarkUnsaved();
    }
    AnalysisState.MeasuredSample.PeakList = list;
    AnalysisState.PeakListOrigin = origin;
    InvalidateSolverResults();
    return Refreshed(TRefresh::PeakSelection);
}

// --- Solvers and the clipped setup -------------------------------------------

std::optional<TDoubletSolverResult> TWorkstation::SolveDoublets() {
    if (!IsTrue(AnalysisState.MeasuredSample.Valid)) {
        return std::nullopt;
    }
    return RunDoubletSolver(WorkingCopy());
}

TCommandResult TWorkstation::KeepDoubletResults(const TDoubletSolverResult& solved, bool accepted) {
    AnalysisState.DoubletResults = solved.Results;
    // Rejected results are kept but marked invalid, so they do not count as solved.
    AnalysisState.DoubletResults.Valid = solved.Results.Valid && accepted;
    TCommandResult result = Refreshed(TRefresh::Analysis);
    result.Messages = solved.Messages;
    return result;
}

TCommandResult TWorkstation::SolveTrapezoid(const std::optional<TBoolArray>& selection) {
    if (!IsTrue(AnalysisState.MeasuredSample.Valid)) {
        TCommandResult result;
        result.Status = CommandNotRun;
        return result;
    }
    if (selection) {
        // Only the first UsablePeaks entries take the new selection; the rest keep what they had.
        const int peaks = UsablePeaks(AnalysisState.MeasuredSample.PeakList);
        for (int i = 0; i < peaks; ++i) {
            AnalysisState.TrapezoidSelection[i] = (*selection)[i];
        }
        AnalysisState.TrapezoidResults =
            RunTrapezoidSolver(WorkingCopy(), AnalysisState.TrapezoidSelection);
    } else {
        // A dismissed selection discards the results of the previous run.
        ClearTrapezoidResults(AnalysisState.TrapezoidResults);
        AnalysisState.TrapezoidResults.Valid = false;
    }
    return Refreshed(TRefresh::Analysis);
}

TCommandResult TWorkstation::ClipAnalysisSetup() {
    TPostAnalysis& post = AnalysisState.PostAnalysis;
    post.Calibration = AnalysisState.MeasuredSample.Calibration;
    post.PeakList = AnalysisState.MeasuredSample.PeakList;
    post.EWCalOrigin = AnalysisState.EWCalOrigin;
    post.EfficiencyOrigin = AnalysisState.EfficiencyOrigin;
    post.PeakListOrigin = AnalysisState.PeakListOrigin;
    // The flags record whether valid solver results existed at clip time, so using the setup later
    // runs the same solvers again.
    post.SolveDoublets = AnalysisState.DoubletResults.Valid;
    post.SolveTrapezoid = AnalysisState.TrapezoidResults.Valid;
    post.TrapezoidSelection = AnalysisState.TrapezoidSelection;
    TCommandResult result;
    result.Outcome = tr("Analysis setup clipped");
    return result;
}

TCommandResult TWorkstation::UseClippedAnalysisSetup() {
    const TPostAnalysis& post = AnalysisState.PostAnalysis;
    // An empty origin of any of the three parts counts as nothing clipped.
    if (post.EWCalOrigin.isEmpty() || post.EfficiencyOrigin.isEmpty() ||
        post.PeakListOrigin.isEmpty()) {
        TCommandResult result;
        result.Status = CommandNotRun;
        result.Messages << QCoreApplication::translate("TWorkstation",
                                                       "Currently no analysis setup clipped!");
        return result;
    }
    AnalysisState.MeasuredSample.Calibration = post.Calibration;
    AnalysisState.MeasuredSample.PeakList = post.PeakList;
    AnalysisState.EWCalOrigin = post.EWCalOrigin;
    AnalysisState.EfficiencyOrigin = post.EfficiencyOrigin;
    AnalysisState.PeakListOrigin = post.PeakListOrigin;
    // Without a valid sample the setup is taken over, but nothing is marked, refreshed or solved.
    if (!IsTrue(AnalysisState.MeasuredSample.Valid)) {
        return {};
    }
    MarkUnsaved();
    // One working copy, made after the clipped calibration and peak list are in place, feeds both
    // solvers.
    const TSampleFile copy = WorkingCopy();
    TCommandResult result = Refreshed(TRefresh::PeakSelection);
    result.Outcome = tr("Clipped analysis setup in use");
    if (post.SolveDoublets) {
        const TDoubletSolverResult solved = RunDoubletSolver(copy);
        AnalysisState.DoubletResults = solved.Results;
        result.Messages = solved.Messages;
    }
    if (post.SolveTrapezoid) {
        // The trapezoid solver uses the clipped selection; AnalysisState.TrapezoidSelection is
        // left unchanged.
        AnalysisState.TrapezoidResults = RunTrapezoidSolver(copy, post.TrapezoidSelection);
    }
    return result;
}
