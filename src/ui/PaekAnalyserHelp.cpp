// The main window's Help menu commands and "Tools" -> "Laboratory".
#include "ui/PaekAnalyserForm.h"

#include "core/UserSettings.h"
#include "help/ProgramInfo.h"
#include "help/forms/HelpForm.h"
#include "ui/LaboratoryForm.h"

// The help window is created at first use as the main window's child, and every later call reuses
// that same window.
THelpForm& TPaekAnalyserForm::HelpWindow() {
    if (!Help) {
        Help = new THelpForm(this);
    }
    return *Help;
}

TLaboratoryForm& TPaekAnalyserForm::LaboratoryWindow() {
    if (!Laboratory) {
        Laboratory = new TLaboratoryForm(this);
    }
    return *Laboratory;
}

// Raising and activating also brings forward a manual that is already open but hidden behind other
// windows.
void TPaekAnalyserForm::UserManualClick() {
    THelpForm& help = HelpWindow();
    help.show();
    help.raise();
    help.activateWindow();
}

void TPaekAnalyserForm::AboutProgramClick() {
    Prompts.ShowMessage(AboutText());
}

void TPaekAnalyserForm::LaboratoryClick() {
    // Without settings (UseSettings) nothing is kept.
    TLaboratory laboratory = Settings != nullptr ? Settings->Laboratory() : TLaboratory{};
    // Nothing is stored when the editor is cancelled or there are no settings; a failed store
    // shows its error text.
    if (!LaboratoryWindow().EditLaboratory(laboratory) || Settings == nullptr) {
        return;
    }
    QString error;
    if (!Settings->SetLaboratory(laboratory, error)) {
        Prompts.ShowMessage(error);
    }
}
