// The workstation session: the analysis state, the uncertainty settings and
// the instrument link of one run of the program, with every command of the
// program as an operation on them.
//
// An operation takes plain inputs (a path, a port name, a peak list), changes
// the state only when it succeeds as a whole, and returns a TCommandResult:
// its status, the messages to show in order, and what the screen must follow
// (caption, comment, a new analysis or a refilled peak selection). The main
// window asks its questions first (file dialogs, confirmations), calls the
// operation and shows the result; the command-line tool and the tests call
// the operations directly.
//
// The rules that several commands share live here once: a new sample or
// calibration makes both solver results not valid; the origin texts; the
// background compatibility check of "Background Subtraction"; adding back the
// background that the instrument subtracted.
#pragma once

#include "analysis/AnalysisRun.h"
#include "analysis/DoubletSolver.h"
#include "analysis/TrapezoidSolver.h"
#include "analysis/UncertaintySettings.h"
#include "core/SpectrumExportFiles.h"
#include "core/SpectrumTextFile.h"
#include "core/Version.h"
#include "core/sample_types.h"
#include "instrument/InstrumentCommands.h"
#include "instrument/InstrumentOperations.h"
#include "instrument/SerialPort.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the screen does after an operation.
enum class TRefresh {
    None,
    Analysis,     // run the analysis again
    PeakSelection // refill the peak selection list from the measured sample's list, then analyse
};

// A spectrum text file as "Import" read it: the layout, and the spectrum and
// calibration of a fresh, all-zero record with what the file set.
struct TTextSpectrum {
    TTextLayout Layout = TTextLayout::Unrecognised;
    TCalSpectrum Spectrum{0, 0, 0, 0, {}, 0, 0, {}, {}, -1, -1, {}, 0, -1, -1, {}};
    TFileCalibration Calibration{};
};

// How an operation ended. Ok and the codes 1 to 5 are the instrument link's
// status codes (TComStatus); CommandFailed and CommandNotRun have the values
// the link gives a downloaded sample that could not be saved (6) and a
// download the user ended (255). zkcli's instrument commands exit with the
// value.
enum class TCommandStatus : std::uint8_t {
    Ok = 0,
    PortNotAvailable = 1, // the port could not be opened
    TimeOut = 2,          // the instrument did not answer in time, or not in full
    MemoryFailed = 3,     // the instrument could not access its memory
    Busy = 4,             // the instrument is measuring or downloading
    Unexpected = 5,       // the instrument answered something else
    CommandFailed = 6,    // a file could not be read or written
    CommandNotRun = 255,  // cancelled, or nothing to work on
};

// The operations' own outcomes, as the operations and their callers name them.
inline constexpr TCommandStatus CommandFailed = TCommandStatus::CommandFailed;
inline constexpr TCommandStatus CommandNotRun = TCommandStatus::CommandNotRun;

struct TCommandResult {
    // How the operation ended; Ok unless it failed or did not run.
    TCommandStatus Status = TCommandStatus::Ok;
    QStringList Messages;           // shown one after the other, in order
    std::optional<QString> Caption; // the main window's new caption
    std::optional<QString> Comment; // the comment edit's new text
    TRefresh Refresh = TRefresh::None;
    bool SubtractionChecked = false; // the operation checked "Background Subtraction"
    // What the status bar says about a command that succeeded: what was
    // written or taken, and where. Empty when there is nothing to say.
    QString Outcome;

    bool Ok() const { return Status == TCommandStatus::Ok; }
    // The messages joined by line ends; empty when there are none.
    QString MessageText() const { return Messages.join(QLatin1Char('\n')); }
};

// The calibration origin after the automatic calibration was accepted.
inline const QString AutoCalibrationOrigin = QStringLiteral("automatic calibration");

// The main window's caption before any operation names a sample.
inline const QString ProgramCaption = QStringLiteral("Zel Korda Works " ZK_VERSION);

// Which file names "Open" takes as sample files.
enum class TSampleName {
    Vtb, // ending in ".vtb" exactly
    Any
};

class TWorkstation {
    Q_DECLARE_TR_FUNCTIONS(TWorkstation)

public:
    explicit TWorkstation(TInstrumentLink link = TInstrumentLink());

    // The analysis state, for reading; the operations below change it.
    const TAnalysisState& State() const { return AnalysisState; }
    // The uncertainty settings in force (SetUncertainties sets them): the
    // analysis and the printed protocol state total uncertainties with them.
    const TUncertaintySettings& Uncertainties() const { return UncertaintiesInForce; }
    // "Background Subtraction" (SetBackgroundSubtraction sets it): whether
    // the analysis and the solvers work on the background-subtracted sample.
    bool BackgroundSubtraction() const { return SubtractBackground; }

    const TInstrumentLink& Link() const { return InstrumentLink; }
    TInstrumentLink& Link() { return InstrumentLink; }

    // Called with true before a blocking exchange with the instrument and
    // with false after it, before any message is shown.
    std::function<void(bool)> BusyChanged;

    // The analysis run of the current state with `options`, whose
    // BackgroundSubtraction is replaced by the session's "Background
    // Subtraction".
    TAnalysisRun Analyse(const TAnalysisOptions& options);

    // The caption the last operation gave the main window (ProgramCaption
    // before any), and the title a print states: the caption's part after the
    // last path delimiter, after "Open" or "Save" the sample file's name.
    const QString& Caption() const { return CurrentCaption; }
    QString PrintTitle() const;

    // Whether the measured sample holds work that no file keeps: a read from
    // the instrument, an import, a calibration or peak list taken, an edited
    // comment. Opening and saving the sample clear it. A sample that is not
    // valid has nothing to lose.
    bool HasUnsavedChanges() const;
    // The sample file the measured sample was opened from or last saved to;
    // empty at start and after a read from the instrument or an import.
    const QString& SampleFile() const { return OwnFile; }
    // The caption with "* " in front while there are unsaved changes.
    QString MarkedCaption() const;

    // --- Sample and calibration files ---------------------------------------
    // "Sample" -> "Open" of a ".vtb" file; any other name gives CommandNotRun
    // without a message and changes nothing, unless `name` is Any (zkcli's
    // commands that always took a sample file of any name). A file that
    // cannot be read, or
    // whose record fails CheckSampleRecord, keeps the previous sample and
    // shows "Could not open " + path with the reason on a second line;
    // caption, solver validity and the peak selection follow in every case.
    TCommandResult OpenSample(const QString& path, TSampleName name = TSampleName::Vtb);
    // A ".vtb" file as the background sample, as "Open" followed by "Use as
    // background" leaves it (background origin: the file name), without
    // touching the measured sample, the caption or the solver results. Other
    // names give CommandNotRun; a file that cannot be read gives
    // CommandFailed with the message and changes nothing.
    TCommandResult OpenBackground(const QString& path);
    // "Sample" -> "Save" and "Save As...": writes the measured sample to
    // `path`, which becomes the sample's own file, and clears the unsaved
    // changes. On failure the caption, the sample origin, the own file and
    // the unsaved changes stay and the write error (naming the file) is
    // shown.
    TCommandResult SaveSample(const QString& path);
    TCommandResult OpenEWCal(const QString& path);
    TCommandResult SaveEWCal(const QString& path);
    TCommandResult OpenRCal(const QString& path);
    TCommandResult SaveRCal(const QString& path);

    // --- Spectrum text files -------------------------------------------------
    // "Sample" -> "Import": reads the file (numbers with `decimalSeparator`)
    // into a fresh record and makes it the measured sample, with the
    // layout's calibration, caption "Imported from " + the full path, the
    // calibration origins and a new analysis. An unrecognised file gives
    // CommandNotRun without a message; a conversion error, a spectrum of more
    // than 4096 channels or a ZEMA file without millivolts per channel (ADC
    // resolution or reference voltage 0) gives CommandFailed with the
    // message. In those cases nothing changes. `read`, when given, receives
    // what the reader returned.
    TCommandResult ImportSpectrum(const QString& path, char decimalSeparator,
                                  TTextSpectrum* read = nullptr);
    // "Sample" -> "Export": the measured sample as an SPA file, written
    // atomically. A sample that is not valid gives CommandNotRun and writes
    // nothing; one whose Size exceeds 4096 or a failed write gives
    // CommandFailed with the message.
    TCommandResult ExportSpectrum(const QString& path, char decimalSeparator);
    // The same in `format`: SPA exactly as ExportSpectrum; SPE and N42-2012
    // with the energy of the channel as a least-squares quadratic (a cubic
    // when the quadratic strays more than 0.05 channel) over the spectrum's
    // channels, left out when the sample's calibration cannot be inverted
    // there; CSV with the counts only.
    TCommandResult ExportSpectrumAs(const QString& path, char decimalSeparator,
                                    TExportFormat format);

    // --- Main window commands -----------------------------------------------
    // "Use as background": the whole measured sample, valid or not.
    TCommandResult UseAsBackground();
    // The "Background Subtraction" check box has become `checked`: checking it
    // with a valid background shows the compatibility message, if any.
    TCommandResult SetBackgroundSubtraction(bool checked);
    // "Calibration" -> "Define uncertainties" closed, program start and
    // zkcli's --uncertainties: `settings` are in force from the next analysis
    // and print on. Nothing to show, nothing refreshed.
    TCommandResult SetUncertainties(const TUncertaintySettings& settings);
    // The comment edit changed (converted and cut to 255 characters).
    void SetComment(const QString& text);
    // The measured sample's peak list and its origin are replaced (the peak
    // list editor confirmed, a list file was chosen); both solver results are
    // no longer valid.
    TCommandResult ReplacePeakList(const TPeakList& list, const QString& origin);

    // --- Instrument ---------------------------------------------------------
    // "Sample" -> "Read": the current sample and, when the instrument
    // subtracts its background, the stored background (added back, scaled by
    // the measuring times). The state changes only when every exchange
    // succeeded; "Background Subtraction" is checked in every case.
    TCommandResult ReadCurrentSample(const QString& port);
    // "Read background sample": the stored background; "Done!" on success.
    TCommandResult ReadBackgroundSample(const QString& port);
    // "Read Memory": every stored sample into <dir>/<base>_SN<serial>_ID<id>_<i><ext>,
    // named from `chosenPath` (the file name the user chose). "Done!" names
    // the folder and the first and last file written. When `progress` asks
    // to cancel, the download stops after the sample in hand, ends the
    // download on the instrument and gives CommandNotRun with a message
    // listing the files written so far, which stay.
    TCommandResult DownloadMemory(const QString& port, const QString& chosenPath,
                                  TDownloadProgress& progress);
    TCommandResult ClearMemory(const QString& port);
    TCommandResult ResetSampleID(const QString& port);
    // "Spectrometer Configuration", the read before the dialog: on failure
    // the result carries the status message.
    TCommandResult ReadSpecConfiguration(const QString& port, TSpecConfig& config,
                                         TPeakList& peakList);
    // ... and the write after the dialog was confirmed.
    TCommandResult WriteSpecConfiguration(const QString& port, const TSpecConfig& config);
    // "About": the instrument's information as the message.
    TCommandResult ReadInstrumentInfo(const QString& port, TInstrumentInfo* info = nullptr);
    TCommandResult TransmitPeakList(const QString& port);
    TCommandResult TransmitCalibration(const QString& port);
    TCommandResult TransmitEfficiency(const QString& port);

    // --- Solvers and the clipped analysis setup ------------------------------
    // "Tools" -> "Solve Doublet", the solving: the doublet solver on the
    // working copy; std::nullopt while no valid sample is loaded. The results
    // are not yet kept.
    std::optional<TDoubletSolverResult> SolveDoublets();
    // ... and the keeping: the doublet results become those of `solved`,
    // valid when it found pairs and `accepted` (the user kept them in the
    // solver window, or no window was shown); its messages are shown.
    TCommandResult KeepDoubletResults(const TDoubletSolverResult& solved, bool accepted);
    // "Tools" -> "Trapezoid" with the peaks chosen in the selection window;
    // std::nullopt when the window was dismissed (the results are then
    // cleared and not valid, and the selection stays).
    TCommandResult SolveTrapezoid(const std::optional<TBoolArray>& selection);
    // "Tools" -> "Clip analysis setup", after the user agreed.
    TCommandResult ClipAnalysisSetup();
    // "Tools" -> "Use clipped analysis setup": takes over the clipped
    // calibration and peak list and, on a valid sample, runs the solvers that
    // were in force when the setup was clipped, keeping their results.
    TCommandResult UseClippedAnalysisSetup();

    // --- Energy and peak-width calibration tool ------------------------------
    // "Calibration" -> "Energy / Peak Width" -> "Calibrate", after the tool
    // closed: `calibrated` is the copy of the measured sample whose energy and
    // peak-width calibration the user confirmed with OK, std::nullopt when
    // the tool was closed otherwise. A confirmed copy gives the measured
    // sample its ECal, WCal and CalibrationType (nothing else). Whatever the
    // tool returned, the calibration origin becomes "edited by user", both
    // solver results are no longer valid and the peak selection is refilled.
    TCommandResult TakeToolCalibration(const std::optional<TSampleFile>& calibrated);
    // "Calibration" -> "Energy / Peak Width" -> "Automatic...", accepted (and
    // `zkcli calibrate auto`): the measured sample takes `ecal`, `wcal` and
    // calibration type 0 (nothing else), the calibration origin becomes
    // "automatic calibration", both solver results are no longer valid and
    // the peak selection is refilled.
    TCommandResult TakeAutoCalibration(const TEnergyCalibration& ecal,
                                       const TPeakWidthCalibration& wcal);

    // --- Efficiency calibration ----------------------------------------------
    // "Calibration" -> "Efficiency" -> "Calibrate", after the window closed:
    // `calibrated` is the working sample the user applied (its peak list and
    // results are the calibration lines, with the corrected interval, weight
    // and efficiency curve), std::nullopt when the window was closed
    // otherwise. An applied sample replaces the measured sample whole.
    // Applied or not, the efficiency origin becomes "edited by user", both
    // solver results are no longer valid and the peak selection is refilled.
    TCommandResult TakeEfficiencyCalibration(const std::optional<TSampleFile>& calibrated);

private:
    TSampleFile WorkingCopy();
    void InvalidateSolverResults();
    void SetSampleOrigins(const QString& origin);
    // Runs `exchange` with BusyChanged(true/false) around it.
    template <typename F> auto Exchange(F exchange);
    // "N files written into FOLDER:" and the first and last of them.
    static QString WrittenFilesText(const QStringList& written, const QString& folder);
    // The measured sample now differs from every file.
    void MarkUnsaved() { Unsaved = true; }

    TAnalysisState AnalysisState;
    TUncertaintySettings UncertaintiesInForce;
    bool SubtractBackground = false;
    TInstrumentLink InstrumentLink;
    QString CurrentCaption = ProgramCaption;
    bool Unsaved = false;
    QString OwnFile;
};

// The sample an imported spectrum makes: fills `sample` from what the reader returned
// (spectrum, parameters, the layout's calibration; Valid := 1). Returns an
// empty text on success; otherwise the reason, with `sample` unchanged.
// `name` names the file in the reason. SPE and CSV spectra also set the
// comment; `note` (when given) receives what the import left as it was or
// left out, empty when nothing.
QString ApplyTextSpectrum(const TTextSpectrum& read, const QString& name, TSampleFile& sample,
                          QString* note = nullptr);

// Why `sample` cannot be exported (not valid: CommandNotRun; a size beyond
// the channels a sample holds: CommandFailed with the message);
// std::nullopt when it can.
std::optional<TCommandResult> ExportRefusal(const TSampleFile& sample);

// "read from instrument SN:" + the serial number.
QString InstrumentOrigin(std::uint16_t serialNumber);

// Adds the background back to a net spectrum that the instrument sent,
// scaled by the ratio of the measuring times, when both spectra match (same
// size and offset, both times above 0); otherwise leaves it unchanged.
void AddBackgroundBack(TSampleFile& measured, const TSampleFile& background);
