/*
 * Builds and drives the modal dialog that edits four uncertainty figures and saves them to a
 * settings file. LoadUncertainties fills FSettings from the file and reports problems through
 * FPrompt. EditUncertainties copies FSettings into the edits, runs the dialog, and lets
 * FinishEditing decide whether the settings become valid. The Save slot converts the edits into
 * FSettings and writes the file, and FFieldsTaken records that figures were taken for
 * FinishEditing to read and reset. Conversions both ways use the locale's decimal separator.
 */
#include "analysis/forms/UncertaintiesForm.h"
#include "widgets/WindowStyle.h"

#include "core/NumberFormat.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

namespace {

constexpr int ClientWidth = 330;
constexpr int ClientHeight = 230;
// Row r puts its label at y = 8 + 44r and its edit at 24 + 44r, so row 3's edit ends at 24 + 132 +
// 21 = 177, above the Save button at 230 - 37 = 193.
constexpr int RowHeight = 44;

} // namespace

TUncertaintiesForm::TUncertaintiesForm(TPrompt& prompt, QWidget* parent, const QString& filePath)
    : QDialog(parent), FPrompt(prompt), FFilePath(filePath) {
    createControls();
}

void TUncertaintiesForm::createControls() {
    setWindowTitle(tr("Define uncertainties"));
    setFixedSize(ClientWidth, ClientHeight);
    ApplyWindowStyle(this);

    // QT_TR_NOOP only marks the captions for translation; tr(caption) inside the lambda translates
    // them at run time. setBuddy hands the label's keyboard focus to its edit.
    const auto addRow = [this](int row, const char* caption, const char* name) {
        auto* label = new QLabel(tr(caption), this);
        label->setGeometry(12, 8 + row * RowHeight, ClientWidth - 24, 16);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setGeometry(12, 24 + row * RowHeight, 100, 21);
        label->setBuddy(edit);
        return edit;
    };
    uScaleEdit = addRow(0, QT_TR_NOOP("Rel. Standard Uncertainty Scale [%]"), "uScaleEdit");
    uEfficiencyEdit = addRow(1, QT_TR_NOOP("Rel- Standard Uncertainty Efficiency Calibration [%]"),
                             "uEfficiencyEdit");
    uCurveEdit = addRow(2, QT_TR_NOOP("Maximum Efficiency Curve Deviation [%]"), "uCurveEdit");
    uFactorEdit = addRow(3, QT_TR_NOOP("Uncertainty Extention Factor"), "uFactorEdit");

    SaveButton = new QPushButton(tr("Save Uncertainties"), this);
    SaveButton->setObjectName("SaveButton");
    SaveButton->setGeometry((ClientWidth - 130) / 2, ClientHeight - 37, 130, 25);
    SaveButton->setDefault(true);
    connect(SaveButton, &QPushButton::clicked, this, &TUncertaintiesForm::SaveButtonClick);
}

bool TUncertaintiesForm::LoadUncertainties() {
    QString error;
    switch (LoadUncertaintySettings(FSettings, error, FFilePath)) {
    case TUncertaintyLoadStatus::Loaded:
        return true;
    case TUncertaintyLoadStatus::NotFound:
        FPrompt.ShowMessage(tr(NoUncertaintySettingsMessage));
        return false;
    case TUncertaintyLoadStatus::ReadError:
        FPrompt.ShowMessage(error);
        return false;
    }
    // Reached only for a status outside the three handled cases, which counts as not loaded.
    return false;
}

void TUncertaintiesForm::PrepareFields() {
    if (FSettings.UncertaintySetupValid) {
        const TUncertaintyTexts texts =
            UncertaintiesToTexts(FSettings.UncertaintySetup, LocaleDecimalSeparator());
        uScaleEdit->setText(texts.Scale);
        uEfficiencyEdit->setText(texts.Efficiency);
        uCurveEdit->setText(texts.Curve);
        uFactorEdit->setText(texts.Factor);
    } else {
        uScaleEdit->clear();
        uEfficiencyEdit->clear();
        uCurveEdit->clear();
        uFactorEdit->clear();
    }
}

bool TUncertaintiesForm::FinishEditing(int dialogResult) {
    // The flag is read and cleared before the result check, so a cancelled run never leaves it set
    // for the next edit.
    const bool taken = FFieldsTaken;
    FFieldsTaken = false;
    if (dialogResult != QDialog::Accepted) {
        return false;
    }
    // A declined overwrite takes no figures: settings that were not valid
    // must not become valid as all zeros.
    if (taken) {
        FSettings.UncertaintySetupValid = true;
    }
    return true;
}

bool TUncertaintiesForm::EditUncertainties() {
    FFieldsTaken = false;
    PrepareFields();
    return FinishEditing(exec());
}

void TUncertaintiesForm::StoreFieldValues() {
    const TUncertaintyTexts texts{uScaleEdit->text(), uEfficiencyEdit->text(), uCurveEdit->text(),
                                  uFactorEdit->text()};
    FSettings.UncertaintySetup = TextsToUncertainties(texts, LocaleDecimalSeparator());
    FFieldsTaken = true;
}

void TUncertaintiesForm::SaveButtonClick() {
    // The Save button closes the dialog with its OK result on every path.
    const auto save = [this]() {
        // A declined overwrite returns before StoreFieldValues, so FFieldsTaken stays false and
        // the settings' validity is unchanged.
        if (QFile::exists(FFilePath) &&
            !FPrompt.Confirm(tr("Uncertainty settings"), tr("Overwrite previous settings?"))) {
            return;
        }
        // The figures enter FSettings and count as taken before the zero check, so declining
        // "Continue?" still keeps them in FSettings, although nothing is written.
        StoreFieldValues();
        if (HasZeroUncertainty(FSettings.UncertaintySetup) &&
            !FPrompt.Confirm(tr("Attention!"),
                             tr("One or more values zero or invalid! Continue?"))) {
            return;
        }
        QString error;
        if (!SaveUncertaintySettings(FSettings.UncertaintySetup, error, FFilePath)) {
            FPrompt.ShowMessage(error);
        }
    };
    save();
    accept();
}
