// Program start: the windows of the program, created once in a fixed order
// and living to the end, and handed to the main window's commands.
#pragma once

#include "core/Prompt.h"
#include "instrument/SerialPort.h"

#include <QStringList>

#include <memory>

class TPaekAnalyserForm;
class TLibraryForm;
class TEfficiencyForm;
class TDownloadStatusForm;
class TSpecConfigForm;
class TPrinterForm;
class TAutoCalibrationForm;
class TCalibrationToolForm;
class TDoubletSolverForm;
class TTrapezoidSolverForm;
class TUncertaintiesForm;
class TWindowSettings;

struct TProgramWindows {
    explicit TProgramWindows(TPrompt& prompt);
    ~TProgramWindows();

    TPrompt& Prompt;
    // The main window owns the others (they are its child dialogs).
    std::unique_ptr<TPaekAnalyserForm> Main;
    TLibraryForm* Library = nullptr;
    TEfficiencyForm* Efficiency = nullptr;
    TDownloadStatusForm* DownloadStatus = nullptr;
    TSpecConfigForm* SpecConfig = nullptr;
    TPrinterForm* Printer = nullptr;
    TCalibrationToolForm* CalibrationTool = nullptr;
    TAutoCalibrationForm* AutoCalibration = nullptr;
    TDoubletSolverForm* DoubletSolver = nullptr;
    TTrapezoidSolverForm* TrapezoidSolver = nullptr;
    TUncertaintiesForm* Uncertainties = nullptr;
    QStringList CreationOrder; // class names, in the order created
};

// Creates the program's windows: the main window and its nine dialogs in
// their order (the uncertainty settings are loaded when their dialog is
// created and put in force in the session), then the automatic calibration's
// window, and hands the main window the windows its commands open. With `settings`
// (which must outlive the windows), every window takes its remembered size
// and place and keeps them when hidden, the print dialog its choice between
// protocol and label, and the main window the port and the recent files.
std::unique_ptr<TProgramWindows> CreateProgramWindows(TPrompt& prompt,
                                                      TInstrumentLink link = TInstrumentLink(),
                                                      TWindowSettings* settings = nullptr);
