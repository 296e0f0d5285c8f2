// Sessions set up through their operations, as a user would get there: the
// measured sample opened from a file, the solver results kept by the
// solvers' operations.
#pragma once

#include "core/SampleFiles.h"
#include "workstation/Workstation.h"

#include <QDir>
#include <QTemporaryDir>

#include <stdexcept>

// A folder for the fixture files, removed when the test program ends.
inline QString SessionFixtureDir() {
    static QTemporaryDir dir;
    if (!dir.isValid()) {
        throw std::runtime_error("no temporary folder for session fixtures");
    }
    return dir.path();
}

// Writes `sample` to a file named `name` and opens it through "Sample" ->
// "Open": the measured sample becomes `sample`, and the calibration,
// efficiency, peak list and sample origins all become `name`.
inline void OpenMeasured(TWorkstation& session, const TSampleFile& sample,
                         const QString& name = QStringLiteral("soil.vtb")) {
    const QString path = QDir(SessionFixtureDir()).filePath(name);
    QString error;
    if (!WriteSampleFile(path, sample, error) || !session.OpenSample(path).Ok()) {
        throw std::runtime_error("could not open the fixture sample " + path.toStdString());
    }
}

// The same for the background: `sample` opened as the background sample,
// whose origin becomes `name`.
inline void OpenBackgroundSample(TWorkstation& session, const TSampleFile& sample,
                                 const QString& name = QStringLiteral("bg.vtb")) {
    const QString path = QDir(SessionFixtureDir()).filePath(name);
    QString error;
    if (!WriteSampleFile(path, sample, error) || !session.OpenBackground(path).Ok()) {
        throw std::runtime_error("could not open the fixture background " + path.toStdString());
    }
}

// Makes the doublet and trapezoid results valid, as an accepted doublet run
// and a trapezoid run over the first line leave them. The measured sample
// must be valid and list at least one line.
inline void KeepValidSolverResults(TWorkstation& session) {
    TDoubletSolverResult solved;
    solved.Results.Valid = true;
    session.KeepDoubletResults(solved, true);
    TBoolArray first{};
    first[0] = true;
    session.SolveTrapezoid(first);
    if (!session.State().DoubletResults.Valid || !session.State().TrapezoidResults.Valid) {
        throw std::runtime_error("the fixture's solver results did not become valid");
    }
}
