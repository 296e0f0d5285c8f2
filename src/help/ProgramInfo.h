// What the program says about itself: its name, version, build, licence and
// the Qt it runs on, for "About Zel Korda Works" and --version.
#pragma once

#include <QString>

// "Zel Korda Works".
QString ProgramName();
// The release, e.g. "2.0.4".
QString ProgramVersion();
// The commit and build type the program was built from, e.g.
// "9d6dd5a (RelWithDebInfo)"; "unknown" for a build outside a git checkout.
QString ProgramBuild();
// One line naming the program's licence.
QString ProgramLicence();
// "<name> <version>", the line --version prints.
QString VersionLine(const QString& executable);
// The text of "About Zel Korda Works": name, version, build, licence and the
// Qt version it runs on (and was built with, when they differ).
QString AboutText();
