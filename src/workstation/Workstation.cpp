#include "workstation/Workstation.h"

#include "analysis/BackgroundSubtraction.h"
#include "core/FileDialogs.h"
#include "core/SampleFiles.h"

#include <algorithm>
#include <cstring>

namespace {

TCommandResult Refreshed(TRefresh refresh) {
    TCommandResult result;
    result.Refresh = refresh;
    return result;
}

TCommandResult Failed(const QString& message) {
    TCommandResult result;
    result.Status = CommandFailed;
    result.Messages << message;
    return result;
}

} // namespace

QString InstrumentOrigin(std::uint16_t serialNumber) {
    return QStringLiteral("read from instrument SN:") + QString::number(serialNumber);
}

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
    const int channels = std::min<int>(measuredSize, MaxChannels);
    for (int i = 0; i < channels; ++i) {
        const double sum = static_cast<double>(measured.Sample.Spectrum.Channel[i]) +
                           ratio * static_cast<double>(background.Sample.Spectrum.Channel[i]);
        measured.Sample.Spectrum.Channel[i] = ToSingle(sum);
    }
}

TWorkstation::TWorkstation(TInstrumentLink link) : InstrumentLink(std::move(link)) {}

TAnalysisRun TWorkstation::Analyse(const TAnalysisOptions& options) {
    return AnalyseSample(State, options, Uncertainties);
}

QString TWorkstation::PrintTitle() const {
    const qsizetype cut = std::max(CurrentCaption.lastIndexOf(QLatin1Char('/')),
                                   CurrentCaption.lastIndexOf(QLatin1Char('\\')));
    return CurrentCaption.mid(cut + 1);
}

bool TWorkstation::HasUnsavedChanges() const {
    return Unsaved && IsTrue(State.MeasuredSample.Valid);
}

QString TWorkstation::MarkedCaption() const {
    return HasUnsavedChanges() ? QStringLiteral("* ") + CurrentCaption : CurrentCaption;
}

TSampleFile TWorkstation::WorkingCopy() {
    bool subtracted = false;
    return PrepareWorkingCopy(State.MeasuredSample, State.BackgroundSample, BackgroundSubtraction,
                              subtracted);
}

void TWorkstation::InvalidateSolverResults() {
    State.DoubletResults.Valid = false;
    State.TrapezoidResults.Valid = false;
}

void TWorkstation::SetSampleOrigins(const QString& origin) {
    State.EWCalOrigin = origin;
    State.EfficiencyOrigin = origin;
    State.PeakListOrigin = origin;
    State.SampleOrigin = origin;
}

// --- Files ------------------------------------------------------------------

TCommandResult TWorkstation::OpenSample(const QString& path) {
    TCommandResult result = Refreshed(TRefresh::PeakSelection);
    QString error;
    TSampleFile sample = State.MeasuredSample;
    if (ReadSampleFile(path, sample, error)) {
        State.MeasuredSample = sample;
        SetSampleOrigins(FileNameOnly(path));
        result.Comment = CommentToText(State.MeasuredSample);
        OwnFile = path;
        Unsaved = false;
        result.Outcome = tr("Opened %1").arg(NativePath(path));
    } else {
        result.Status = CommandFailed;
        result.Messages << error;
    }
    result.Caption = CurrentCaption = NativePath(path);
    InvalidateSolverResults();
    return result;
}

TCommandResult TWorkstation::SaveSample(const QString& path) {
    QString error;
    if (!WriteSampleFile(path, State.MeasuredSample, error)) {
        return Failed(error);
    }
    State.SampleOrigin = FileNameOnly(path);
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
    State.EWCalOrigin = FileNameOnly(path);
    State.MeasuredSample.Calibration.ECal = ecal;
    State.MeasuredSample.Calibration.WCal = wcal;
    State.MeasuredSample.CalibrationType = 0;
    InvalidateSolverResults();
    MarkUnsaved();
    TCommandResult result = Refreshed(TRefresh::PeakSelection);
    result.Outcome = tr("Energy / peak width calibration taken from %1").arg(NativePath(path));
    return result;
}

TCommandResult TWorkstation::SaveEWCal(const QString& path) {
    const TDetectorCalibration& cal = State.MeasuredSample.Calibration;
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
    State.EfficiencyOrigin = FileNameOnly(path);
    State.MeasuredSample.Calibration.RCal = rcal;
    InvalidateSolverResults();
    MarkUnsaved();
    TCommandResult result = Refreshed(TRefresh::Analysis);
    result.Outcome = tr("Efficiency calibration taken from %1").arg(NativePath(path));
    return result;
}

TCommandResult TWorkstation::SaveRCal(const QString& path) {
    QString error;
    if (!WriteRCalFile(path, State.MeasuredSample.Calibration.RCal, error)) {
        return Failed(error);
    }
    TCommandResult result;
    result.Outcome = tr("Efficiency calibration saved to %1").arg(NativePath(path));
    return result;
}

// --- Main window commands -----------------------------------------------------

TCommandResult TWorkstation::UseAsBackground() {
    State.BackgroundSample = State.MeasuredSample;
    State.BackgroundOrigin = State.SampleOrigin;
    TCommandResult result = Refreshed(TRefresh::Analysis);
    if (!IsTrue(State.BackgroundSample.Valid)) {
        result.Outcome = tr("No valid sample: there is no background now");
    } else if (State.BackgroundOrigin.isEmpty()) {
        result.Outcome = tr("Background set");
    } else {
        result.Outcome = tr("Background set: %1").arg(State.BackgroundOrigin);
    }
    return result;
}

TCommandResult TWorkstation::SetBackgroundSubtraction(bool checked) {
    BackgroundSubtraction = checked;
    TCommandResult result = Refreshed(TRefresh::Analysis);
    if (checked) {
        const QString message =
            BackgroundCompatibilityMessage(State.MeasuredSample, State.BackgroundSample);
        if (!message.isEmpty()) {
            result.Messages << message;
        }
    }
    return result;
}

void TWorkstation::SetComment(const QString& text) {
    const QString before = CommentToText(State.MeasuredSample);
    TextToComment(State.MeasuredSample, text);
    if (CommentToText(State.MeasuredSample) != before) {
        MarkUnsaved();
    }
}

TCommandResult TWorkstation::ReplacePeakList(const TPeakList& list, const QString& origin) {
    if (std::memcmp(&State.MeasuredSample.PeakList, &list, sizeof list) != 0) {
        MarkUnsaved();
    }
    State.MeasuredSample.PeakList = list;
    State.PeakListOrigin = origin;
    InvalidateSolverResults();
    return Refreshed(TRefresh::PeakSelection);
}

// --- Solvers and the clipped setup -------------------------------------------

std::optional<TDoubletSolverResult> TWorkstation::SolveDoublets() {
    if (!IsTrue(State.MeasuredSample.Valid)) {
        return std::nullopt;
    }
    return RunDoubletSolver(WorkingCopy());
}

TCommandResult TWorkstation::KeepDoubletResults(const TDoubletSolverResult& solved, bool accepted) {
    State.DoubletResults = solved.Results;
    State.DoubletResults.Valid = solved.Results.Valid && accepted;
    TCommandResult result = Refreshed(TRefresh::Analysis);
    result.Messages = solved.Messages;
    return result;
}

TCommandResult TWorkstation::SolveTrapezoid(const std::optional<TBoolArray>& selection) {
    if (!IsTrue(State.MeasuredSample.Valid)) {
        TCommandResult result;
        result.Status = CommandNotRun;
        return result;
    }
    if (selection) {
        const int peaks = UsablePeaks(State.MeasuredSample.PeakList);
        for (int i = 0; i < peaks; ++i) {
            State.TrapezoidSelection[i] = (*selection)[i];
        }
        State.TrapezoidResults = RunTrapezoidSolver(WorkingCopy(), State.TrapezoidSelection);
    } else {
        // A dismissed selection discards the results of the previous run.
        ClearTrapezoidResults(State.TrapezoidResults);
        State.TrapezoidResults.Valid = false;
    }
    return Refreshed(TRefresh::Analysis);
}

TCommandResult TWorkstation::ClipAnalysisSetup() {
    TPostAnalysis& post = State.PostAnalysis;
    post.Calibration = State.MeasuredSample.Calibration;
    post.PeakList = State.MeasuredSample.PeakList;
    post.EWCalOrigin = State.EWCalOrigin;
    post.EfficiencyOrigin = State.EfficiencyOrigin;
    post.PeakListOrigin = State.PeakListOrigin;
    post.SolveDoublets = State.DoubletResults.Valid;
    post.SolveTrapezoid = State.TrapezoidResults.Valid;
    post.TrapezoidSelection = State.TrapezoidSelection;
    TCommandResult result;
    result.Outcome = tr("Analysis setup clipped");
    return result;
}

TCommandResult TWorkstation::UseClippedAnalysisSetup() {
    const TPostAnalysis& post = State.PostAnalysis;
    if (post.EWCalOrigin.isEmpty() || post.EfficiencyOrigin.isEmpty() ||
        post.PeakListOrigin.isEmpty()) {
        TCommandResult result;
        result.Status = CommandNotRun;
        result.Messages << QStringLiteral("Currently no analysis setup clipped!");
        return result;
    }
    State.MeasuredSample.Calibration = post.Calibration;
    State.MeasuredSample.PeakList = post.PeakList;
    State.EWCalOrigin = post.EWCalOrigin;
    State.EfficiencyOrigin = post.EfficiencyOrigin;
    State.PeakListOrigin = post.PeakListOrigin;
    if (!IsTrue(State.MeasuredSample.Valid)) {
        return {};
    }
    MarkUnsaved();
    const TSampleFile copy = WorkingCopy();
    TCommandResult result = Refreshed(TRefresh::PeakSelection);
    result.Outcome = tr("Clipped analysis setup in use");
    if (post.SolveDoublets) {
        const TDoubletSolverResult solved = RunDoubletSolver(copy);
        State.DoubletResults = solved.Results;
        result.Messages = solved.Messages;
    }
    if (post.SolveTrapezoid) {
        State.TrapezoidResults = RunTrapezoidSolver(copy, post.TrapezoidSelection);
    }
    return result;
}
