// Zel Korda Works: the workstation program.
#include "calibration/forms/CalibrationToolForm.h"
#include "help/ProgramInfo.h"
#include "ui/PaekAnalyserForm.h"
#include "ui/ProgramStart.h"
#include "ui/QtPrompt.h"
#include "ui/WindowSettings.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QLocale>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[]) {
    // Answered before any window system is needed, so it works without one.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
            std::fputs(VersionLine(QStringLiteral("zkworks")).toUtf8().append('\n').constData(),
                       stdout);
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Zel Korda");
    QApplication::setApplicationName("Zel Korda Works");
    QApplication::setApplicationVersion(ProgramVersion());
    QApplication::setDesktopFileName(QStringLiteral("com.zelkordaworks.zkworks"));
    QIcon icon;
    for (const char* size : {"16", "32", "48", "256"}) {
        icon.addFile(QStringLiteral(":/icons/zkworks-%1.png").arg(QLatin1String(size)));
    }
    QApplication::setWindowIcon(icon);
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

    TWindowSettings settings;
    TQtPrompt prompt;
    prompt.SetSettings(&settings);
    auto windows = CreateProgramWindows(prompt, TInstrumentLink(), &settings);
    prompt.SetParent(windows->Main.get());
    windows->Main->show();
    windows->Main->OpenFiles(parser.positionalArguments());
    return app.exec();
}
