/*
 * Supplies the file dialog settings for the sample and calibration saves, plus small helpers that
 * go through a TPrompt. FileKindOf derives a file kind from a dialog's options. AskSaveName asks
 * for a name and then confirms any overwrite. AskOpenName rejects a name whose extension differs,
 * even only in case.
 */
#include "core/FileDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

// Each filter is "description|pattern". QT_TRANSLATE_NOOP only marks the text for translation; the
// stored string stays untranslated.
const QString SampleFileFilter =
    QStringLiteral(QT_TRANSLATE_NOOP("FileDialogs", "Zel-Korda sample files (*.vtb)|*.vtb"));
const QString EWCalFileFilter = QStringLiteral(
    QT_TRANSLATE_NOOP("FileDialogs", "Zel-Korda energy/peakwidth calibrations (*.ewcal)|*.ewcal"));
const QString RCalFileFilter = QStringLiteral(
    QT_TRANSLATE_NOOP("FileDialogs", "Zel-Korda efficiency calibrations (*.rcal)|*.rcal"));

// Gives the filter, the default extension with its dot, and the proposed file name.
TFileDialogOptions SampleSaveDialog() {
    return {SampleFileFilter, QStringLiteral(".vtb"), QStringLiteral("Zel-Korda data")};
}

TFileDialogOptions EWCalSaveDialog() {
    return {EWCalFileFilter, QStringLiteral(".ewcal"), QStringLiteral("Zel-Korda EW_calibration")};
}

TFileDialogOptions RCalSaveDialog() {
    return {RCalFileFilter, QStringLiteral(".rcal"), QStringLiteral("Zel-Korda R_calibration")};
}

// Example: ".vtb" gives "vtb". With an empty extension and the filter "Spectra (*.SPE)|*.SPE" it
// gives "spe". A filter without a pattern gives its description before '(' in lower case.
QString FileKindOf(const TFileDialogOptions& options) {
    QString kind = options.DefaultExtension;
    if (kind.startsWith(QLatin1Char('.'))) {
        kind.remove(0, 1);
    }
    if (kind.isEmpty()) {
        // The capture needs at least one letter, digit or underscore, so "*.*" does not match and
        // falls back to the description.
        static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9_]+)"));
        const QRegularExpressionMatch m = pattern.match(options.Filter);
        if (m.hasMatch()) {
            kind = m.captured(1);
        } else {
            // "All spectrum text files (*.*)": the description names the kind.
            kind = options.Filter.section(QLatin1Char('|'), 0, 0)
                       .section(QLatin1Char('('), 0, 0)
                       .trimmed();
        }
    }
    return kind.toLower();
}

bool HasExactExtension(const QString& path, const QString& ext) {
    const QString name = FileNameOnly(path);
    // Example: "a.b/c.VTB" gives the name "c.VTB" and the suffix ".VTB", which does not equal
    // ".vtb". A name without a dot gives false.
    const qsizetype dot = name.lastIndexOf('.');
    return dot >= 0 && name.mid(dot) == ext;
}

QString FileNameOnly(const QString& path) {
    return QFileInfo(path).fileName();
}

QString NativePath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

bool ConfirmOverwrite(TPrompt& prompt, const QString& path) {
    if (!QFileInfo::exists(path)) {
        return true;
    }
    // Only a path that already exists is asked about.
    return prompt.Confirm(
        QCoreApplication::translate("TPaekAnalyserForm", "Save file"),
        QCoreApplication::translate("TPaekAnalyserForm", "File already exists, overwrite?"));
}

QString AskSaveName(TPrompt& prompt, const TFileDialogOptions& options) {
    const QString name = prompt.SaveFileName(options);
    if (name.isEmpty() || !ConfirmOverwrite(prompt, name)) {
        return {};
    }
    return name;
}

QString AskOpenName(TPrompt& prompt, const QString& filter, const QString& ext) {
    // Only the filter is passed to the dialog; the default extension and proposed name stay empty.
    const QString name = prompt.OpenFileName({filter, {}, {}});
    if (name.isEmpty() || !HasExactExtension(name, ext)) {
        return {};
    }
    return name;
}
