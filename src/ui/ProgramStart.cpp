/*
 * Creates every window of the program and ties them together. The main window is created first and
 * each other window as its child, with the class names of the program's own set recorded in
 * CreationOrder. The uncertainties are loaded and handed to the workstation. The main window then
 * gets the port list and the windows its commands open. Only with window settings does each window
 * keep its geometry, the printer remember its label choice, and the main window get the settings.
 */
#include "ui/ProgramStart.h"

#include "analysis/forms/DoubletSolverForm.h"
#include "analysis/forms/TrapezoidSolverForm.h"
#include "analysis/forms/UncertaintiesForm.h"
#include "calibration/forms/AutoCalibrationForm.h"
#include "calibration/forms/CalibrationToolForm.h"
#include "calibration/forms/EfficiencyForm.h"
#include "instrument/InstrumentOperations.h"
#include "instrument/forms/DownloadStatusForm.h"
#include "instrument/forms/SpecConfigForm.h"
#include "library/PeakListEditor.h"
#include "library/forms/LibraryForm.h"
#include "ui/PaekAnalyserForm.h"
#include "ui/PrinterForm.h"
#include "ui/WindowFonts.h"
#include "widgets/Growth.h"

#include "ui/WindowSettings.h"

#include <QEvent>
#include <QRadioButton>

namespace {

// Gives a window its remembered size and place and remembers them whenever
// the window is hidden (closed, or the program ends). With `fitScreen` the
// window, remembered or at its reference size, opens no larger than its
// screen (a smaller screen or a larger scale factor than before).
class TGeometryKeeper : public QObject {
public:
    // Geometry is stored under the window's class name, so windows of one class share one entry.
    // The keeper is the window's child and is deleted with it.
    TGeometryKeeper(QWidget* window, TWindowSettings& settings, bool fitScreen)
        : QObject(window), Window(window), Settings(settings),
          Name(QString::fromLatin1(window->metaObject()->className())), FitScreen(fitScreen) {
        const QByteArray geometry = Settings.WindowGeometry(Name);
        if (!geometry.isEmpty()) {
            Window->restoreGeometry(geometry);
        }
        Window->installEventFilter(this);
    }

    // Every hide stores the current geometry. A show fits the window to its screen only when
    // fitting is on and the window is neither maximized nor full screen. The event is always
    // passed on.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == Window && event->type() == QEvent::Hide) {
            Settings.SetWindowGeometry(Name, Window->saveGeometry());
        } else if (watched == Window && event->type() == QEvent::Show && FitScreen &&
                   !Window->isMaximized() && !Window->isFullScreen()) {
            FitIntoScreen(Window);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* Window;
    TWindowSettings& Settings;
    QString Name;
    bool FitScreen;
};

void RememberSettings(TProgramWindows& w, TWindowSettings& settings) {
    const QList<QWidget*> windows = {w.Main.get(),      w.Library,        w.Efficiency,
                                     w.DownloadStatus,  w.SpecConfig,     w.Printer,
                                     w.CalibrationTool, w.DoubletSolver,  w.TrapezoidSolver,
                                     w.Uncertainties,   w.AutoCalibration};
    // Every window opens at its reference (or remembered) size where the
    // screen has room, and no larger than the screen where it has not.
    for (QWidget* window : windows) {
        // Each keeper is owned by its window, so nothing deletes it here.
        new TGeometryKeeper(window, settings, true);
    }
    // The saved label choice is set before the toggle is connected, so restoring it does not write
    // it back.
    if (settings.PrintLabel()) {
        w.Printer->PrintLabelRadioButton->setChecked(true);
    }
    // The settings are captured by reference and must outlive the printer window.
    QObject::connect(w.Printer->PrintLabelRadioButton, &QRadioButton::toggled, w.Printer,
                     [&settings](bool label) { settings.SetPrintLabel(label); });
    // This runs after GiveCommandWindows, so the port list provider is already set when
    // UseSettings looks for the remembered port.
    w.Main->UseSettings(&settings);
}

// Hands the main window the other windows that its commands open.
void GiveCommandWindows(TProgramWindows& w) {
    TPaekAnalyserForm& main = *w.Main;
    const TInstrumentLink& link = main.Workstation().Link();
    // The link is captured by reference from the main window's workstation, so the provider is
    // valid only while the main window lives.
    main.SetPortListProvider([&link] { return AvailablePortNames(link); });
    main.SetCommandWindows({.PeakList = w.Library,
                            .Download = w.DownloadStatus,
                            .SpecConfig = w.SpecConfig,
                            .CalibrationTool = w.CalibrationTool,
                            .AutoCalibration = w.AutoCalibration,
                            .Efficiency = w.Efficiency,
                            .Uncertainties = w.Uncertainties,
                            .Printer = w.Printer,
                            .Doublet = w.DoubletSolver,
                            .Trapezoid = w.TrapezoidSolver});
}

} // namespace

TProgramWindows::TProgramWindows(TPrompt& prompt) : Prompt(prompt) {}

TProgramWindows::~TProgramWindows() = default;

std::unique_ptr<TProgramWindows> CreateProgramWindows(TPrompt& prompt, TInstrumentLink link,
                                                      TWindowSettings* settings) {
    // The fonts are loaded before any window is built, so every window is created with them.
    LoadWindowFonts();
    auto w = std::make_unique<TProgramWindows>(prompt);
    w->Main = std::make_unique<TPaekAnalyserForm>(prompt, std::move(link));
    QWidget* parent = w->Main.get();
    w->CreationOrder << "TPaekAnalyserForm";
    w->Library = new TLibraryForm(prompt, LocaleDecimalSeparator(), parent);
    w->CreationOrder << "TLibraryForm";
    w->Efficiency = new TEfficiencyForm(prompt, *w->Library, LocaleDecimalSeparator(), parent);
    w->CreationOrder << "TEfficiencyForm";
    w->DownloadStatus = new TDownloadStatusForm(parent);
    w->CreationOrder << "TDownloadStatusForm";
    w->SpecConfig = new TSpecConfigForm(prompt, parent);
    w->CreationOrder << "TSpecConfigForm";
    w->Printer = new TPrinterForm(prompt, parent);
    w->CreationOrder << "TPrinterForm";
    w->CalibrationTool = new TCalibrationToolForm(prompt, LocaleDecimalSeparator(), parent);
    w->CreationOrder << "TCalibrationToolForm";
    w->DoubletSolver = new TDoubletSolverForm(parent);
    w->CreationOrder << "TDoubletSolverForm";
    w->TrapezoidSolver = new TTrapezoidSolverForm(parent);
    w->CreationOrder << "TTrapezoidSolverForm";
    w->Uncertainties = new TUncertaintiesForm(prompt, parent);
    w->CreationOrder << "TUncertaintiesForm";
    // The uncertainties are loaded before they are handed to the workstation, so it gets the
    // loaded values.
    w->Uncertainties->LoadUncertainties();
    w->Main->Workstation().SetUncertainties(w->Uncertainties->Settings());
    // A window beside the program's own set, which CreationOrder lists.
    w->AutoCalibration = new TAutoCalibrationForm(prompt, LocaleDecimalSeparator(), parent);
    GiveCommandWindows(*w);
    // Without settings no geometry, label choice or recent files are kept.
    if (settings != nullptr) {
        RememberSettings(*w, *settings);
    }
    return w;
}
