// The main window's Help menu and its "Tools" -> "Laboratory" entry.
#include "ui/PaekAnalyserForm.h"

#include "help/ProgramInfo.h"
#include "help/forms/HelpForm.h"
#include "printing/Laboratory.h"
#include "ui/LaboratoryForm.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>

void TPaekAnalyserForm::CreateHelpMenu() {
    // Menus and items carry their English caption as object name, so they
    // are found whatever the language shown.
    QMenu* tools = nullptr;
    for (QAction* a : menuBar()->actions()) {
        if (a->menu() && a->menu()->objectName() == QLatin1String("Tools")) {
            tools = a->menu();
        }
    }
    if (tools) {
        tools->addSeparator();
        tools->addAction(tr("Laboratory"))->setObjectName("Laboratory");
        BindCommand({"Tools", "Laboratory"}, [this] { LaboratoryClick(); });
    }

    QMenu* help = menuBar()->addMenu(tr("Help"));
    help->setObjectName("Help");
    QAction* manual = help->addAction(tr("User Manual"));
    manual->setObjectName("User Manual");
    manual->setShortcut(QKeySequence::HelpContents);
    help->addSeparator();
    help->addAction(tr("About Zel Korda Works"))->setObjectName("About Zel Korda Works");
    BindCommand({"Help", "User Manual"}, [this] { UserManualClick(); });
    BindCommand({"Help", "About Zel Korda Works"}, [this] { AboutProgramClick(); });
}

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
    const std::unique_ptr<QSettings> settings = UserSettings();
    TLaboratory laboratory = ReadLaboratory(*settings);
    if (!LaboratoryWindow().EditLaboratory(laboratory)) {
        return;
    }
    QString error;
    if (!WriteLaboratory(*settings, laboratory, error)) {
        Prompts.ShowMessage(error);
    }
}
