// The main window's part in keeping the user's work and settings: the status
// bar, the caption's unsaved mark, the question before unsaved work is lost,
// the recent files, the remembered port, and files given on the command line
// or dropped onto the window.
#include "ui/PaekAnalyserForm.h"

#include "core/FileDialogs.h"
#include "core/NumberFormat.h"
#include "core/UserSettings.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>

#include <algorithm>

// Builds the status bar with the outcome label stretching on the left and the port and cursor
// labels kept at the right edge.
void TPaekAnalyserForm::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar");
    bar->setSizeGripEnabled(true);
    OutcomeStatusLabel = new QLabel(bar);
    OutcomeStatusLabel->setObjectName("OutcomeStatusLabel");
    bar->addWidget(OutcomeStatusLabel, 1);
    PortStatusLabel = new QLabel(bar);
    PortStatusLabel->setObjectName("PortStatusLabel");
    bar->addPermanentWidget(PortStatusLabel);
    CursorStatusLabel = new QLabel(bar);
    CursorStatusLabel->setObjectName("CursorStatusLabel");
    // The cursor label is made as wide as a full sample readout in its own font, so the bar does
    // not shift as the readout text changes length.
    CursorStatusLabel->setMinimumWidth(CursorStatusLabel->fontMetrics().horizontalAdvance(
        QStringLiteral("00000 keV, [0000], 00000000 cts")));
    bar->addPermanentWidget(CursorStatusLabel);
    ComPortComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(ComPortComboBox, &QComboBox::currentIndexChanged, this, &TPaekAnalyserForm::PortChosen);
    // The call fills the port label and tool tip for whatever the combo box already holds, because
    // no index change has fired the signal yet.
    PortChosen();
}

void TPaekAnalyserForm::ShowCaption() {
    setWindowTitle(Session.MarkedCaption());
}

// Both the edit field and the status bar label get the same readout, so they never show different
// cursor values.
void TPaekAnalyserForm::ShowCursorReadout(const QString& text) {
    CursorInfoEdit->setText(text);
    CursorStatusLabel->setText(text);
}

// Only the drop-down list is widened, to the widest item text plus 32 pixels; with no items its
// minimum width becomes 32.
void TPaekAnalyserForm::FitPortNames() {
    const QFontMetrics metrics = ComPortComboBox->view()->fontMetrics();
    int widest = 0;
    for (int i = 0; i < ComPortComboBox->count(); ++i) {
        widest = std::max(widest, metrics.horizontalAdvance(ComPortComboBox->itemText(i)));
    }
    ComPortComboBox->view()->setMinimumWidth(widest + 32);
}

// Runs on every index change and once from CreateStatusBar. An empty port is shown as "No port
// chosen" but is never stored, so clearing the box in UseSettings cannot overwrite the remembered
// port with nothing.
void TPaekAnalyserForm::PortChosen() {
    const QString port = SelectedPort();
    FitPortBox();
    ComPortComboBox->setToolTip(port);
    PortStatusLabel->setText(port.isEmpty() ? tr("No port chosen") : tr("Port: %1").arg(port));
    if (Settings != nullptr && !port.isEmpty()) {
        Settings->SetLastPort(port);
    }
}

// Settings may be null; the recent files menu is then emptied and disabled. The remembered port is
// chosen only when a port list provider is set and its list still contains that port; the box is
// then refilled from that list so the index matches. Example: last port "COM3", list {"COM1",
// "COM3"}, index 1.
void TPaekAnalyserForm::UseSettings(TUserSettings* settings) {
    Settings = settings;
    RefillRecentFiles();
    if (Settings == nullptr) {
        return;
    }
    // A port that is gone since the last run is not chosen.
    const QString last = Settings->LastPort();
    if (!last.isEmpty() && PortList) {
        const QStringList ports = PortList();
        if (ports.contains(last)) {
            ComPortComboBox->clear();
            ComPortComboBox->addItems(ports);
            FitPortNames();
            ComPortComboBox->setCurrentIndex(static_cast<int>(ports.indexOf(last)));
        }
    }
}

// Returns whether the command succeeded, with or without settings; only a success with settings
// adds the path to the recent files and rebuilds the menu.
bool TPaekAnalyserForm::ShowFileResult(const TCommandResult& result, const QString& path) {
    ShowResult(result);
    if (result.Ok() && Settings != nullptr) {
        Settings->AddRecentFile(path);
        RefillRecentFiles();
    }
    return result.Ok();
}

void TPaekAnalyserForm::RefillRecentFiles() {
    // The entry that was chosen may be the one running this: its action goes
    // once it has returned.
    for (QAction* entry : RecentMenu->actions()) {
        RecentMenu->removeAction(entry);
        entry->deleteLater();
    }
    const QStringList files = Settings != nullptr ? Settings->RecentFiles() : QStringList();
    for (int i = 0; i < files.size(); ++i) {
        const QString& path = files[i];
        // &1 .. &8: the entries can be chosen by their number.
        QAction* entry = RecentMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(
            QFileInfo(path).fileName().replace(QLatin1Char('&'), QStringLiteral("&&"))));
        entry->setToolTip(NativePath(path));
        entry->setStatusTip(NativePath(path));
        entry->setData(path);
        // The path is captured by value, so each entry still opens its own file after the local
        // list is gone.
        connect(entry, &QAction::triggered, this, [this, path] {
            RunCommand([this, path] {
                // A file that has gone is reported, removed from the recent files and the menu
                // rebuilt, and nothing is opened.
                if (!QFileInfo::exists(path)) {
                    Prompts.ShowMessage(
                        tr("The file %1 is no longer there.").arg(NativePath(path)));
                    Settings->RemoveRecentFile(path);
                    RefillRecentFiles();
                    return;
                }
                OpenFiles({path});
            });
        });
    }
    RecentMenu->setEnabled(!files.isEmpty());
}

void TPaekAnalyserForm::OpenFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        // The suffix test ignores case: "run.VTB" opens as a sample, while "run.txt" or a file
        // without a suffix is imported as a spectrum with the locale's decimal separator.
        const bool sample =
            QFileInfo(path).suffix().compare(QLatin1String("vtb"), Qt::CaseInsensitive) == 0;
        const TCommandResult result = sample
                                          ? Session.OpenSample(path)
                                          : Session.ImportSpectrum(path, LocaleDecimalSeparator());
        // An import that did not run and left no messages counts as a file of unknown type: only a
        // message names it, it is not added to the recent files, and the next path is opened.
        if (!sample && result.Status == CommandNotRun && result.Messages.isEmpty()) {
            Prompts.ShowMessage(
                tr("%1 is neither a sample file nor a spectrum file that can be imported.")
                    .arg(NativePath(path)));
            continue;
        }
        // Automatic calibration is offered only after a successful spectrum import, never after
        // opening a sample.
        if (ShowFileResult(result, path) && !sample) {
            OfferAutoCalibration();
        }
    }
}

// True lets the work go: nothing is unsaved, the user discards it, or the user chose to save and
// SaveClick succeeded. Cancel or a failed save returns false.
bool TPaekAnalyserForm::MayDiscardChanges() {
    if (!Session.HasUnsavedChanges()) {
        return true;
    }
    const QString text = tr("The sample \"%1\" has changes that are not saved.\n"
                            "Save them before the program ends?")
                             .arg(Session.Caption());
    switch (Prompts.AskUnsavedChanges(tr("Unsaved changes"), text)) {
    case TUnsavedAnswer::Save:
        return SaveClick();
    case TUnsavedAnswer::Discard:
        return true;
    case TUnsavedAnswer::Cancel:
        break;
    }
    return false;
}

void TPaekAnalyserForm::closeEvent(QCloseEvent* event) {
    bool mayClose = false;
    // An exception while saving is shown by RunCommand and leaves mayClose false, so the window
    // stays open.
    RunCommand([&] { mayClose = MayDiscardChanges(); });
    if (mayClose) {
        event->accept();
    } else {
        event->ignore();
    }
}

namespace {

// Only local URLs naming existing regular files are kept; folders, remote URLs and missing files
// are skipped, and null data or data without URLs gives an empty list.
QStringList LocalFiles(const QMimeData* data) {
    QStringList files;
    if (data == nullptr || !data->hasUrls()) {
        return files;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile()) {
            files << url.toLocalFile();
        }
    }
    return files;
}

} // namespace

// The drag is accepted only when at least one local file is in it; otherwise the window does not
// offer the drop.
void TPaekAnalyserForm::dragEnterEvent(QDragEnterEvent* event) {
    if (!LocalFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void TPaekAnalyserForm::dropEvent(QDropEvent* event) {
    const QStringList files = LocalFiles(event->mimeData());
    if (files.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    // The list is captured by value and opened through RunCommand, so a failing file shows a
    // message instead of ending the program.
    RunCommand([this, files] { OpenFiles(files); });
}
