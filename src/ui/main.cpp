// Zel Korda Works: the workstation program.
#include "calibration/forms/CalibrationToolForm.h"
#include "help/ProgramInfo.h"
#include "ui/PaekAnalyserForm.h"
#include "ui/ProgramStart.h"
#include "ui/QtPrompt.h"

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

    // A sample file given on the command line (a double click on a .vtb file
    // in the desktop's file manager) is opened as "Sample" -> "Open" does.
    QCommandLineParser parser;
    parser.setApplicationDescription(ProgramName());
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("SAMPLE.vtb"),
                                 QStringLiteral("A sample file to open at start."));
    parser.process(app);

    TQtPrompt prompt;
    auto windows = CreateProgramWindows(prompt);
    prompt.SetParent(windows->Main.get());
    windows->Main->show();
    if (!parser.positionalArguments().isEmpty()) {
        TPaekAnalyserForm& main = *windows->Main;
        const QString path = parser.positionalArguments().first();
        main.RunCommand([&main, path] { main.ShowResult(main.Workstation().OpenSample(path)); });
    }
    return app.exec();
}
