// The main window: three plot areas, the peak selection list, the coloured
// report, the origins list, the sample description and cursor readouts, the
// comment line and the menus. It owns the workstation session (the analysis
// state for the whole run). The menus and their handlers are one table
// (PaekAnalyserMenus.cpp); each handler asks its questions, calls the
// session's operation and shows its result. The paint events draw the last
// analysis run.
#pragma once

#include "analysis/AnalysisRun.h"
#include "core/Prompt.h"
#include "plots/Plots.h"
#include "workstation/Workstation.h"

#include <QComboBox>
#include <QMainWindow>

#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QListWidget;
class QTextEdit;
class TGrowth;
class TPaintBox;
class TUserSettings;

// A drop-down list that tells before it drops down, so the port list can be
// rebuilt each time. A chosen name longer than the box shows shortened in
// the middle.
class TPortComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
    // The width (pixels, from the style: text, frame and arrow) at which the
    // box shows `name` whole.
    int WidthFor(const QString& name) const;
    // The chosen name as the box shows it at its present width.
    QString ShownText() const;
signals:
    void DropDown();

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TDoubletView;
class THelpForm;
class TLaboratoryForm;
class TPeakListEditor;
class TPrinterForm;
class TEfficiencyEditor;
class TAutoCalibrator;
class TSampleCalibrator;
class TSpecConfigEditor;
class TTrapezoidSelector;
class TUncertaintiesForm;

// The other windows that the main window's commands open, which program
// start hands over once they exist. A command whose window is not given
// stays disabled.
struct TCommandWindows {
    TPeakListEditor* PeakList = nullptr;          // "Library" -> "Edit"
    TDownloadProgress* Download = nullptr;        // "Zel-Korda" -> "Read Memory"
    TSpecConfigEditor* SpecConfig = nullptr;      // "Spectrometer Configuration"
    TSampleCalibrator* CalibrationTool = nullptr; // "Energy / Peak Width" -> "Calibrate"
    // "Energy / Peak Width" -> "Automatic...", and the offer after an
    // import of a spectrum without calibration.
    TAutoCalibrator* AutoCalibration = nullptr;
    TEfficiencyEditor* Efficiency = nullptr;     // "Efficiency" -> "Calibrate"
    TUncertaintiesForm* Uncertainties = nullptr; // "Define uncertainties"
    TPrinterForm* Printer = nullptr;             // "Sample" -> "Print protocol"
    TDoubletView* Doublet = nullptr;             // "Tools" -> "Solve Doublet"
    TTrapezoidSelector* Trapezoid = nullptr;     // "Tools" -> "Trapezoid"
};

class TPaekAnalyserForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TPaekAnalyserForm(TPrompt& prompt, TInstrumentLink link = TInstrumentLink(),
                               QWidget* parent = nullptr);
    ~TPaekAnalyserForm() override;

    TWorkstation& Workstation() { return Session; }
    const TAnalysisState& State() const { return Session.State(); }
    TPrompt& Prompt() { return Prompts; }

    // Shows an operation's result: checks "Background Subtraction" when the
    // operation did, shows its messages, sets caption and comment, and
    // refreshes the peak selection or runs the analysis.
    void ShowResult(const TCommandResult& result);

    // Refills the peak selection list from `peakList`, selects its first entry
    // and runs the analysis.
    void RefreshPeakSelection(const TPeakList& peakList);
    // Runs the analysis on the current state and shows its result.
    void AnalyseSample();
    // The name of the selected serial port; empty when none is selected.
    QString SelectedPort() const;

    // The windows the commands open; enables the commands that need them.
    void SetCommandWindows(const TCommandWindows& windows);
    // The menu item at `path`, the object names from the menu bar down
    // (the English captions, e.g. {"Library", "Edit"}; "Save As..." is
    // "SaveAs"); nullptr when there is none.
    QAction* MenuAction(const QStringList& path) const;
    // The help and laboratory windows, made when first needed.
    THelpForm& HelpWindow();
    TLaboratoryForm& LaboratoryWindow();

    // Fills the port box (called before it drops down).
    void SetPortListProvider(std::function<QStringList()> provider) { PortList = provider; }

    // Remembers the port, the recent files and this window's place in
    // `settings` from now on, and selects the remembered port when it is
    // still there. Without settings nothing is remembered.
    void UseSettings(TUserSettings* settings);
    // Opens each file in turn as a drop does: sample files (".vtb") open,
    // any other file is imported as a spectrum.
    void OpenFiles(const QStringList& paths);
    // The "Recent Files" submenu of "Sample".
    QMenu* RecentFilesMenu() const { return RecentMenu; }
    // The status bar: what the last command did (it stays while a menu
    // shows its items' tips over it), the port and the cursor readout.
    QLabel* OutcomeStatusLabel = nullptr;
    QLabel* CursorStatusLabel = nullptr;

    const TAnalysisRun& LastRun() const { return Run; }

    // The channels the spectrum and the background plots show (zoom).
    const TSpectrumView& SpectrumView() const { return SpectrumZoom; }
    const TSpectrumView& BackgroundView() const { return BackgroundZoom; }

    // Controls, by their names, for the tests and for other subjects' windows.
    TPortComboBox* ComPortComboBox;
    QLineEdit* SampleInfoEdit;
    QLineEdit* CursorInfoEdit;
    QCheckBox* BackgroundSubtractionCheckBox;
    QCheckBox* LogViewCheckBox;
    QCheckBox* DetailedResultsCheckBox;
    TPaintBox* SpectrumPaintBox;
    TPaintBox* BackgroundPaintBox;
    TPaintBox* RoiPaintBox;
    QListWidget* PeakSelectionListBox;
    QTextEdit* ResultRichEdit;
    QListWidget* OriginsListBox;
    QLineEdit* CommentEdit;

private:
    // The menu commands, bound in CreateMenus (the handlers of the items
    // whose window is given by SetCommandWindows take it): ask, call the
    // operation, show its result.
    void OpenClick();
    // "Save": to the sample's own file when it has one, else as "Save As...".
    // False when nothing was written (cancelled or failed).
    bool SaveClick();
    // "Save As...": always asks, proposing the sample's own file (or the
    // usual name when it has none).
    bool SaveAsClick();
    void ImportClick();
    void ExportClick();
    void OpenEWCalClick();
    void SaveEWcalClick();
    void OpenRCalClick();
    void SaveRCalClick();
    void UseAsBackgroundClick();
    void QuitClick();
    void PeakListClick(TPeakListEditor& editor);
    void ReadSampleClick();
    void ReadbackgroundsampleClick();
    void ReadMemoryClick(TDownloadProgress& progress);
    void ClearMemoryClick();
    void ResetSampleIDClick();
    void SpectrometerConfigurationClick(TSpecConfigEditor& editor);
    void About1Click();
    void TransmitPeakListClick();
    void TransmitCalibrationClick();
    void TransmitEfficiencyClick();
    // Solves, shows what was found in the solver window (when there are
    // pairs) and keeps the results when the user accepts them.
    void SolveDoubletClick(TDoubletView& view);
    void TrapezoidClick(TTrapezoidSelector& selector);
    // The calibration tool on a copy of the measured sample, then the
    // operation that takes its result.
    void EW_CalibrationClick(TSampleCalibrator& tool);
    // The efficiency calibration on a copy of the measured sample, then the
    // operation that takes its result.
    void R_CalibrationClick(TEfficiencyEditor& calibrator);
    // "Automatic..." of "Energy / Peak Width": the window on the measured
    // sample; an accepted result goes to the operation, Cancel changes nothing.
    void AutoCalibrationClick(TAutoCalibrator& calibrator);
    // "Define uncertainties": the dialog, then its figures to the session
    // (they take effect at the next analysis run).
    void DefineUncertaintiesClick(TUncertaintiesForm& dialog);
    // "Sample" -> "Print protocol": hands the print dialog a job of the
    // analysis run of the sample as it is now (with the window's options),
    // the file-name part of the caption as title and the kept laboratory.
    void PrintprotocolClick(TPrinterForm& printer);
    void DefineAnalysisClick();
    void UseAnalysisClick();
    // "Help" -> "User Manual" (F1): the manual's window, beside this one.
    void UserManualClick();
    // "Help" -> "About Zel Korda Works": version, build, licence, Qt version.
    void AboutProgramClick();
    // "Tools" -> "Laboratory": the laboratory's name, address and operator
    // for the protocol, kept in the user's settings on OK.
    void LaboratoryClick();

private slots:
    void BackgroundSubtractionCheckBoxClick();
    void SpectrumPaintBoxMouseMove(int x);
    void BackgroundPaintBoxMouseMove(int x);
    void CommentEditChange(const QString& text);
    void ComPortComboBoxDropDown();
    void SpectrumPaintBoxClick(int x);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The zoom gestures of a spectrum area: `zoom` is its view of `sample`.
    void ConnectZoom(TPaintBox* box, TSpectrumView& zoom, const TSampleFile& sample);
    void ShowRoiLegend();

    void createControls();
    // Builds the menus from their table and binds each item to its handler.
    void CreateMenus();
    // Runs a command handler; an exception it lets through (a numerical or
    // conversion error) ends the command with its message shown, and the
    // program carries on.
    void RunCommand(const std::function<void()>& handler);
    // After a spectrum without an energy calibration was imported: asks
    // whether to calibrate it automatically and does so.
    void OfferAutoCalibration();
    // Asks Save / Discard / Cancel when the sample has unsaved changes; true
    // when the program may go on (saved, discarded or nothing to lose).
    bool MayDiscardChanges();

    void CreateStatusBar();
    void RefillRecentFiles();
    // Shows the result of a command on the file `path`; a file it opened,
    // imported or saved goes to Recent Files. True when it succeeded.
    bool ShowFileResult(const TCommandResult& result, const QString& path);
    void ShowCaption();
    void ShowCursorReadout(const QString& text);
    // The port box's list is as wide as its longest name; the box and the
    // status bar name the whole port chosen.
    void FitPortNames();
    void PortChosen();
    // Widens the port box to show the chosen name, narrowing the sample
    // description right of it; back to the reference layout without one.
    void FitPortBox();
    // The family of the report's lines on the window's present screen.
    QString ReportFontFamily() const;
    void AddReportLine(const QString& text, TReportColour colour, const QString& family);
    TAnalysisOptions CurrentOptions() const;

    void SetBusy(bool busy);

    TPrompt& Prompts;
    TWorkstation Session;
    TAnalysisRun Run;
    TCommandWindows Windows;
    // The menu items whose handler needs one of Windows, with the test
    // whether it is given.
    QList<QPair<QAction*, std::function<bool(const TCommandWindows&)>>> WindowCommands;
    std::function<QStringList()> PortList;
    bool Refilling = false;
    THelpForm* Help = nullptr;
    TLaboratoryForm* Laboratory = nullptr;
    TUserSettings* Settings = nullptr;
    QMenu* RecentMenu = nullptr;
    QLabel* PortStatusLabel = nullptr;
    TGrowth* Growth = nullptr;
    TSpectrumView SpectrumZoom{.Axes = true, .FillWidth = true};
    TSpectrumView BackgroundZoom{.Axes = true, .FillWidth = true};
};
