/*
 * Takes an energy and peak-width calibration into the measured sample, either from the calibration
 * tool's confirmed copy or from the automatic calibration. Both paths set the EW calibration
 * origin, make both solver results not valid and ask the screen to refill the peak selection. The
 * automatic path always marks the sample unsaved; the tool path does so only for a confirmed copy.
 */
#include "workstation/Workstation.h"

#include "library/PeakListEditor.h"

TCommandResult TWorkstation::TakeToolCalibration(const std::optional<TSampleFile>& calibrated) {
    if (calibrated) {
        TSampleFile& measured = AnalysisState.MeasuredSample;
        measured.Calibration.ECal = calibrated->Calibration.ECal;
        measured.Calibration.WCal = calibrated->Calibration.WCal;
        // Only ECal, WCal and CalibrationType come from the copy; its spectrum, peak list, comment
        // and everything else are dropped.
        measured.CalibrationType = calibrated->CalibrationType;
        MarkUnsaved();
    }
    // Confirmed or not, a pass through the tool counts as an edit of the
    // calibration by the user.
    AnalysisState.EWCalOrigin = EditedByUserOrigin;
    InvalidateSolverResults();
    TCommandResult result;
    result.Refresh = TRefresh::PeakSelection;
    if (calibrated) {
        result.Outcome = tr("Energy / peak width calibration taken from the calibration tool");
    }
    return result;
}

TCommandResult TWorkstation::TakeAutoCalibration(const TEnergyCalibration& ecal,
                                                 const TPeakWidthCalibration& wcal) {
    TSampleFile& measured = AnalysisState.MeasuredSample;
    measured.Calibration.ECal = ecal;
    measured.Calibration.WCal = wcal;
    // The type becomes 0 whatever the sample's previous calibration type was.
    measured.CalibrationType = 0;
    MarkUnsaved();
    AnalysisState.EWCalOrigin = AutoCalibrationOrigin;
    InvalidateSolverResults();
    TCommandResult result;
    result.Refresh = TRefresh::PeakSelection;
    result.Outcome = tr("Automatic energy / peak width calibration taken");
    return result;
}
