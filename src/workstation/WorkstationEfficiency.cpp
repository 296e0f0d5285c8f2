#include "workstation/Workstation.h"

#include "library/PeakListEditor.h"

TCommandResult
TWorkstation::TakeEfficiencyCalibration(const std::optional<TSampleFile>& calibrated) {
    if (calibrated) {
        AnalysisState.MeasuredSample = *calibrated;
        MarkUnsaved();
    }
    // Applied or not, a pass through the window counts as an edit of the
    // efficiency calibration by the user.
    AnalysisState.EfficiencyOrigin = EditedByUserOrigin;
    InvalidateSolverResults();
    TCommandResult result;
    result.Refresh = TRefresh::PeakSelection;
    if (calibrated) {
        result.Outcome = tr("Efficiency calibration applied");
    }
    return result;
}
