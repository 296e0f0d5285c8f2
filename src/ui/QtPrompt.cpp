/*
 * Implements the program's prompt with modal Qt dialogs parented to the widget given by SetParent.
 * Open and save both go through RunFileDialog, which turns the pipe-separated filter into Qt's
 * form and starts in a folder chosen from the settings' last folder for the file's kind or this
 * run's last folder. It then records the chosen folder in both places. Confirmation and
 * unsaved-changes boxes default to the answer that changes nothing.
 */
#include "ui/QtPrompt.h"

#include "core/FileDialogs.h"
#include "core/UserSettings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>

void TQtPrompt::ShowMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                    Parent);
    box.exec();
}

bool TQtPrompt::Confirm(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No,
                    Parent);
    box.setDefaultButton(QMessageBox::No);
    // The default button is No, so pressing Enter does not confirm; only an explicit Yes returns
    // true.
    return box.exec() == QMessageBox::Yes;
}

TUnsavedAnswer TQtPrompt::AskUnsavedChanges(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Warning, caption, text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, Parent);
    box.setDefaultButton(QMessageBox::Cancel);
    // Any other result, such as closing the box, counts as Cancel, so the caller keeps the unsaved
    // work.
    switch (box.exec()) {
    case QMessageBox::Save:
        return TUnsavedAnswer::Save;
    case QMessageBox::Discard:
        return TUnsavedAnswer::Discard;
    default:
        return TUnsavedAnswer::Cancel;
    }
}

QString TQtPrompt::QtFilter(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList out;
    // Parts come in pairs of description and patterns; an unpaired last part is dropped. For "Desc
    // (*.a)|*.a|Other|*.b", i runs 0 and 2.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // The description in the user's language; the patterns stay.
        const QString pair = parts[i] + QLatin1Char('|') + parts[i + 1];
        // The whole pair is the translation key; only the text before the first '|' of the result
        // is used, which is the untranslated description when no translation exists.
        const QString translated = QCoreApplication::translate("FileDialogs", pair.toUtf8());
        const QString description = translated.section(QLatin1Char('|'), 0, 0);
        // Qt separates patterns by spaces: "*.a;*.b" becomes "*.a *.b".
        const QString patterns = QString(parts[i + 1]).replace(';', ' ');
        // A description that already has a parenthesis is taken to list its patterns itself: "Desc
        // (*.a)" stays, "Other" becomes "Other (*.b)".
        out << (description.contains('(') ? description : description + " (" + patterns + ")");
    }
    return out.join(";;");
}

QString TQtPrompt::FilterSuffix(const QString& chosen, const QString& fallback) {
    // Only a trimmed filter ending in one "(*.ext)" pattern matches: "Desc (*.a)" gives "a", while
    // "Desc (*.a *.b)" gives the fallback.
    static const QRegularExpression single(QStringLiteral("\\(\\*\\.([A-Za-z0-9]+)\\)$"));
    const QRegularExpressionMatch m = single.match(chosen.trimmed());
    return m.hasMatch() ? m.captured(1) : fallback;
}

QString TQtPrompt::RunFileDialog(const TFileDialogOptions& options, bool save) {
    QFileDialog dialog(Parent);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The commands ask before they replace a file themselves.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setNameFilter(QtFilter(options.Filter));
    // Qt wants the suffix without its dot: ".a" becomes "a".
    QString suffix = options.DefaultExtension;
    if (suffix.startsWith('.')) {
        suffix.remove(0, 1);
    }
    dialog.setDefaultSuffix(suffix);
    if (save) {
        // A name typed without extension takes that of the chosen format.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, suffix](const QString& chosen) {
                             dialog.setDefaultSuffix(FilterSuffix(chosen, suffix));
                         });
    }
    const QString kind = FileKindOf(options);
    // A remembered folder is used only while it still exists as a directory; otherwise this run's
    // last folder, else Qt's default.
    const QString folder =
        Settings != nullptr && !kind.isEmpty() ? Settings->LastFolder(kind) : QString();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        dialog.setDirectory(folder);
    } else if (!LastDirectory.isEmpty()) {
        dialog.setDirectory(LastDirectory);
    }
    if (!options.FileName.isEmpty()) {
        dialog.selectFile(options.FileName);
    }
    // A cancelled dialog returns an empty string and records no folder.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    const QString chosen = dialog.selectedFiles().constFirst();
    // The chosen file's folder becomes the start for the next dialog of any kind in this run.
    LastDirectory = QFileInfo(chosen).absolutePath();
    if (Settings != nullptr && !kind.isEmpty()) {
        Settings->SetLastFolder(kind, LastDirectory);
    }
    return chosen;
}

QString TQtPrompt::OpenFileName(const TFileDialogOptions& options) {
    return RunFileDialog(options, false);
}

QString TQtPrompt::SaveFileName(const TFileDialogOptions& options) {
    return RunFileDialog(options, true);
}

bool TQtPrompt::InputText(const QString& caption, const QString& label, QString& value) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(Parent, caption, label, QLineEdit::Normal, value, &ok);
    // On cancel the caller's value stays as it was.
    if (ok) {
        value = text;
    }
    return ok;
}
