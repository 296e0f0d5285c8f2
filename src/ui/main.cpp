// Zel Korda Works: the workstation program.
#include "calibration/forms/CalibrationToolForm.h"
#include "core/UserSettings.h"
#include "ui/PaekAnalyserForm.h"
#include "ui/ProgramStart.h"
#include "ui/QtPrompt.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Zel Korda");
    QApplication::setApplicationName("Zel Korda Works");
    // The calibration tool speaks German to a user whose interface language is
    // German; every other text of the program stays as it is.
    InstallTranslation(app, QLocale::system().uiLanguages());

    QCommandLineParser parser;
    parser.setApplicationDescription(QApplication::translate(
        "main", "The workstation program for gamma spectrometry with the Zel-Korda."));
    parser.addHelpOption();
    parser.addPositionalArgument(
        "files",
        QApplication::translate("main", "Sample files (.vtb) to open, spectrum files "
                                        "to import."),
        "[files...]");
    parser.process(app);

    TUserSettings settings;
    TQtPrompt prompt;
    prompt.SetSettings(&settings);
    auto windows = CreateProgramWindows(prompt, TInstrumentLink(), &settings);
    prompt.SetParent(windows->Main.get());
    windows->Main->show();
    windows->Main->OpenFiles(parser.positionalArguments());
    return app.exec();
}
