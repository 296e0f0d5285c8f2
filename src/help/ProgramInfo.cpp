/*
 * Answers the program's questions about itself with fixed strings, the version and build macros,
 * and the Qt version it runs on. AboutText assembles the other functions' results into one
 * translatable text.
 */
#include "help/ProgramInfo.h"

#include "ZkBuildId.h" // ZK_BUILD, written at each build
#include "core/Version.h"

#include <QCoreApplication>
#include <QtGlobal>

QString ProgramName() {
    return QStringLiteral("Zel Korda Works");
}

QString ProgramVersion() {
    return QStringLiteral(ZK_VERSION);
}

QString ProgramBuild() {
    return QStringLiteral(ZK_BUILD);
}

QString ProgramLicence() {
    return QCoreApplication::translate(
        "ProgramInfo", "Proprietary licence: for use by the laboratory that holds it. Qt is used "
                       "under the GNU LGPL version 3.");
}

// Uses the executable name the caller passes, not ProgramName, so the line names the binary that
// was run.
QString VersionLine(const QString& executable) {
    return executable + QLatin1Char(' ') + ProgramVersion();
}

QString AboutText() {
    QString qt = QString::fromLatin1(qVersion());
    // qVersion() is the Qt library loaded at run time and QT_VERSION_STR the one compiled against;
    // the note is added only when the two differ.
    if (qt != QLatin1String(QT_VERSION_STR)) {
        qt += QCoreApplication::translate("ProgramInfo", " (built with %1)")
                  .arg(QLatin1String(QT_VERSION_STR));
    }
    return QCoreApplication::translate("ProgramInfo",
                                       "%1\nVersion %2\nBuild %3\n%4\nQt %5\n\nWorkstation program "
                                       "for gamma spectrometry with the Zel-Korda spectrometer.")
        .arg(ProgramName(), ProgramVersion(), ProgramBuild(), ProgramLicence(), qt);
}
