// The main window's menus: one table of every menu and item, in the order
// shown, with its caption, object name, shortcut and handler.
#include "ui/PaekAnalyserForm.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QMenuBar>

namespace {

using TForm = TPaekAnalyserForm;

// What a menu item runs: a handler of the main window, or one that takes
// one of the other windows and runs only while that window is given.
struct TMenuHandler {
    TMenuHandler() = default;
    template <typename R>
    TMenuHandler(R (TForm::*handler)())
        : Run([handler](TForm& form, const TCommandWindows&) { (form.*handler)(); }) {}
    template <typename W, typename R>
    TMenuHandler(W* TCommandWindows::*window, R (TForm::*handler)(W&))
        : Run([window, handler](TForm& form, const TCommandWindows& windows) {
              if (W* given = windows.*window) {
                  (form.*handler)(*given);
              }
          }),
          Given([window](const TCommandWindows& windows) { return windows.*window != nullptr; }) {}

    std::function<void(TForm&, const TCommandWindows&)> Run; // empty: a menu, not an item
    std::function<bool(const TCommandWindows&)> Given;       // empty: needs no other window
};

struct TMenuRow {
    const char* Menu;           // the object name of the menu it is in; empty: the menu bar
    const char* Text;           // the caption, as tr() source text; "-": a separator
    const char* Name = nullptr; // the object name, by which MenuAction finds it
    QKeySequence Shortcut{};
    TMenuHandler Handler{}; // none: a menu of its own, which later rows fill
    Qt::ShortcutContext Context = Qt::WindowShortcut;
};

} // namespace

void TPaekAnalyserForm::CreateMenus() {
    using W = TCommandWindows;
    const char* const separator = "-";
    // Object names are the English captions, so that items are found
    // whatever the language shown. Kept as written, a row to a line: the
    // formatter would give a long row one line per column.
    // clang-format off
    const QList<TMenuRow> rows = {
        {"", QT_TR_NOOP("Sample"), "Sample"},
        {"Sample", QT_TR_NOOP("Read"), "Read", {}, &TForm::ReadSampleClick},
        {"Sample", QT_TR_NOOP("Open"), "Open", QKeySequence::Open, &TForm::OpenClick},
        {"Sample", QT_TR_NOOP("Recent Files"), "RecentFiles"}, // filled by RefillRecentFiles
        {"Sample", QT_TR_NOOP("Save"), "Save", QKeySequence::Save, &TForm::SaveClick},
        {"Sample", QT_TR_NOOP("Save As…"), "SaveAs", Qt::CTRL | Qt::SHIFT | Qt::Key_S,
         &TForm::SaveAsClick},
        {"Sample", QT_TR_NOOP("Import"), "Import", {}, &TForm::ImportClick},
        {"Sample", QT_TR_NOOP("Export"), "Export", {}, &TForm::ExportClick},
        {"Sample", separator},
        {"Sample", QT_TR_NOOP("Use as background"), "Use as background", {},
         &TForm::UseAsBackgroundClick},
        {"Sample", separator},
        {"Sample", QT_TR_NOOP("Print protocol"), "Print protocol", QKeySequence::Print,
         {&W::Printer, &TForm::PrintprotocolClick}},
        {"Sample", separator},
        {"Sample", QT_TR_NOOP("Quit"), "Quit", Qt::CTRL | Qt::Key_Q, &TForm::QuitClick,
         Qt::ApplicationShortcut},

        {"", QT_TR_NOOP("Library"), "Library"},
        {"Library", QT_TR_NOOP("Edit"), "Edit", {}, {&W::PeakList, &TForm::PeakListClick}},
        {"Library", QT_TR_NOOP("Transfer"), "Transfer", {}, &TForm::TransmitPeakListClick},

        {"", QT_TR_NOOP("Calibration"), "Calibration"},
        {"Calibration", QT_TR_NOOP("Energy / Peak Width"), "Energy / Peak Width"},
        {"Energy / Peak Width", QT_TR_NOOP("Open"), "Open", {}, &TForm::OpenEWCalClick},
        {"Energy / Peak Width", QT_TR_NOOP("Save"), "Save", {}, &TForm::SaveEWcalClick},
        {"Energy / Peak Width", QT_TR_NOOP("Calibrate"), "Calibrate", {},
         {&W::CalibrationTool, &TForm::EW_CalibrationClick}},
        {"Energy / Peak Width", QT_TR_NOOP("Transfer"), "Transfer", {},
         &TForm::TransmitCalibrationClick},
        {"Energy / Peak Width", QT_TR_NOOP("Automatic\u2026"), "Automatic\u2026", {},
         {&W::AutoCalibration, &TForm::AutoCalibrationClick}},
        {"Calibration", QT_TR_NOOP("Efficiency"), "Efficiency"},
        {"Efficiency", QT_TR_NOOP("Open"), "Open", {}, &TForm::OpenRCalClick},
        {"Efficiency", QT_TR_NOOP("Save"), "Save", {}, &TForm::SaveRCalClick},
        {"Efficiency", QT_TR_NOOP("Calibrate"), "Calibrate", {},
         {&W::Efficiency, &TForm::R_CalibrationClick}},
        {"Efficiency", QT_TR_NOOP("Transfer"), "Transfer", {}, &TForm::TransmitEfficiencyClick},
        {"Calibration", separator},
        {"Calibration", QT_TR_NOOP("Define uncertainties"), "Define uncertainties", {},
         {&W::Uncertainties, &TForm::DefineUncertaintiesClick}},

        {"", QT_TR_NOOP("Zel-Korda"), "Zel-Korda"},
        {"Zel-Korda", QT_TR_NOOP("Read background sample"), "Read background sample", {},
         &TForm::ReadbackgroundsampleClick},
        {"Zel-Korda", QT_TR_NOOP("Read Memory"), "Read Memory", {},
         {&W::Download, &TForm::ReadMemoryClick}},
        {"Zel-Korda", separator},
        {"Zel-Korda", QT_TR_NOOP("Clear Memory"), "Clear Memory", {}, &TForm::ClearMemoryClick},
        {"Zel-Korda", separator},
        {"Zel-Korda", QT_TR_NOOP("Set unique sample ID to zero"), "Set unique sample ID to zero",
         {}, &TForm::ResetSampleIDClick},
        {"Zel-Korda", separator},
        {"Zel-Korda", QT_TR_NOOP("Spectrometer Configuration"), "Spectrometer Configuration", {},
         {&W::SpecConfig, &TForm::SpectrometerConfigurationClick}},
        {"Zel-Korda", separator},
        {"Zel-Korda", QT_TR_NOOP("About"), "About", {}, &TForm::About1Click},

        {"", QT_TR_NOOP("Tools"), "Tools"},
        {"Tools", QT_TR_NOOP("Solve Doublet"), "Solve Doublet", {},
         {&W::Doublet, &TForm::SolveDoubletClick}},
        {"Tools", QT_TR_NOOP("Trapezoid"), "Trapezoid", {},
         {&W::Trapezoid, &TForm::TrapezoidClick}},
        {"Tools", separator},
        {"Tools", QT_TR_NOOP("Clip analysis setup"), "Clip analysis setup", {},
         &TForm::DefineAnalysisClick},
        {"Tools", QT_TR_NOOP("Use clipped analysis setup"), "Use clipped analysis setup", {},
         &TForm::UseAnalysisClick},
        {"Tools", separator},
        {"Tools", QT_TR_NOOP("Laboratory"), "Laboratory", {}, &TForm::LaboratoryClick},

        {"", QT_TR_NOOP("Help"), "Help"},
        {"Help", QT_TR_NOOP("User Manual"), "User Manual", QKeySequence::HelpContents,
         &TForm::UserManualClick},
        {"Help", separator},
        {"Help", QT_TR_NOOP("About Zel Korda Works"), "About Zel Korda Works", {},
         &TForm::AboutProgramClick},
    };
    // clang-format on

    QHash<QString, QMenu*> menus;
    for (const TMenuRow& row : rows) {
        QMenu* into = menus.value(QString::fromUtf8(row.Menu));
        if (qstrcmp(row.Text, separator) == 0) {
            into->addSeparator();
            continue;
        }
        const QString text = tr(row.Text);
        const QString name = QString::fromUtf8(row.Name);
        if (!row.Handler.Run) {
            QMenu* menu = into != nullptr ? into->addMenu(text) : menuBar()->addMenu(text);
            menu->setObjectName(name);
            menus.insert(name, menu);
            continue;
        }
        QAction* action = into->addAction(text);
        action->setObjectName(name);
        action->setShortcut(row.Shortcut);
        action->setShortcutContext(row.Context);
        const auto run = row.Handler.Run;
        connect(action, &QAction::triggered, this,
                [this, run] { RunCommand([this, &run] { run(*this, Windows); }); });
        if (row.Handler.Given) {
            action->setEnabled(false); // until its window is given
            WindowCommands.append({action, row.Handler.Given});
        }
    }
    RecentMenu = menus.value(QStringLiteral("RecentFiles"));
    RefillRecentFiles();
}

void TPaekAnalyserForm::SetCommandWindows(const TCommandWindows& windows) {
    Windows = windows;
    for (const auto& [action, given] : WindowCommands) {
        action->setEnabled(given(Windows));
    }
}

QAction* TPaekAnalyserForm::MenuAction(const QStringList& path) const {
    QList<QAction*> actions = menuBar()->actions();
    QAction* found = nullptr;
    for (const QString& caption : path) {
        found = nullptr;
        for (QAction* a : actions) {
            // Found by the English caption whatever the language shown.
            if (a->objectName() == caption || a->text() == caption ||
                (a->menu() && a->menu()->objectName() == caption)) {
                found = a;
                break;
            }
        }
        if (!found) {
            return nullptr;
        }
        actions = found->menu() ? found->menu()->actions() : QList<QAction*>{};
    }
    return found;
}

void TPaekAnalyserForm::RunCommand(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        // Numerical and conversion errors end the command; the program
        // carries on.
        Prompts.ShowMessage(QString::fromUtf8(e.what()));
    }
}
