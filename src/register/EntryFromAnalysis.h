// The measurement and analysis part of a register version, taken from the
// sample as it stands: the record as read, the analysis state in force and
// the analysis run made on it.
#pragma once

#include "analysis/AnalysisRun.h"
#include "register/RegisterEntry.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// Where the measured sample came from, beyond what its record holds.
struct TEntrySource {
    QByteArray Bytes{}; // the record or imported file as read; empty: the record's own bytes
    QString Format{};   // empty: SampleRecordFormat
    std::optional<double> RealTime{}; // s, where the source holds it
    QDateTime Start{};                // measurement start, where known
    QString BackgroundReference{};    // "entry:<laboratory number>", "sha256:<hex>" or empty
};

inline constexpr char SampleRecordFormat[] = "sample record";

// Fills version.Measurement, version.Analysis and version.Lines from
// `measured` (the sample as read, before any background subtraction),
// `state` (origins and solver results in force) and `run` (AnalyseSample on
// that state). The laboratory data, By and Why are left as they are.
void FillFromAnalysis(TEntryVersion& version, const TSampleFile& measured,
                      const TAnalysisState& state, const TAnalysisRun& run,
                      const TEntrySource& source);
