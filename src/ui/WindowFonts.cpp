#include "ui/WindowFonts.h"

#include <QDir>
#include <QFontDatabase>

void LoadWindowFonts() {
    if (QFontDatabase::families().contains("Tahoma")) {
        return;
    }
    // The fonts the build put into the program's resources, if any.
    const QDir fonts(QStringLiteral(":/fonts"));
    for (const QString& name : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files)) {
        QFontDatabase::addApplicationFont(fonts.filePath(name));
    }
}
