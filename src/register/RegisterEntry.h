// The plain records of the laboratory register: an entry, its versions and
// their results, the filter of a search, and the codecs that turn the
// analysis part into the texts a register stores.
//
// An entry is never changed in place: a change of the laboratory data or a
// new analysis adds a version, and a withdrawal adds its reason, author and
// time to the entry. Times are UTC.
#pragma once

#include "analysis/UncertaintySettings.h"
#include "core/sample_types.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

// What the laboratory records about a sample. Every text is free.
struct TLaboratoryData {
    QString Material;
    QString Customer;    // customer or order reference
    QDateTime SampledAt; // invalid: not given
    QString Container;   // container or geometry
    QString Operator;
    QString Remarks;
};

// The measurement exactly as analysed.
struct TMeasurementData {
    QByteArray SourceBytes;         // the sample record or the imported file, as read
    QString SourceSha256;           // hex; the register computes it from SourceBytes
    QString SourceFormat;           // e.g. "sample record", "SPE", "N42", "CSV"
    double LiveTime = 0;            // s
    std::optional<double> RealTime; // s, where the source holds it
    QDateTime Start;                // measurement start; invalid: unknown
    qint64 SampleId = 0;
    QString Description;  // the record's comment
    double Mass = 0;      // kg
    int SerialNumber = 0; // of the measuring instrument
};

// The analysis setup in force when the results were obtained.
struct TAnalysisData {
    TDetectorCalibration Calibration{};
    int CalibrationType = 0;
    QString EnergyWidthOrigin, EfficiencyOrigin, PeakListOrigin;
    TPeakList PeakList{};
    QString BackgroundReference; // "entry:<laboratory number>", "sha256:<hex>" or empty
    bool BackgroundSubtraction = false;
    bool SolveDoublets = false;
    bool SolveTrapezoid = false;
    TUncertaintySettings Uncertainties{};
};

// One line's result as the analysis run states it.
struct TLineResult {
    int Index = 0; // in the peak list
    QString Name;
    double Energy = 0;       // keV
    double Activity = 0;     // Bq/kg
    double Error = 0;        // percent at 1.96 standard deviations; -1 marks a detection limit
    double Area = 0;         // net counts
    std::optional<int> Code; // evaluation code; none for solver results
    std::optional<double> TotalUncertainty; // percent
    QString Source;                         // "roi", "doublet" or "trapezoid"
    QString ReportText;                     // the report line; empty when the run wrote none
};

struct TEntryVersion {
    int Version = 0;     // 1, 2, …; set by the register
    QDateTime CreatedAt; // set by the register when invalid
    QString By;          // who made this version
    QString Why;         // required from version 2 on
    TLaboratoryData Laboratory;
    TMeasurementData Measurement;
    TAnalysisData Analysis;
    std::vector<TLineResult> Lines;
};

struct TRegisterEntry {
    QUuid Id;
    QString LaboratoryNumber; // "YYYY-NNNN"
    int Year = 0;
    QDateTime CreatedAt;
    QString Host;
    QString Operator;
    bool Withdrawn = false;
    QString WithdrawnReason, WithdrawnBy;
    QDateTime WithdrawnAt;
    TEntryVersion Latest; // from Find: without SourceBytes and Lines
};

// What AddEntry needs beyond the first version. A null Id and an invalid
// CreatedAt are filled in by the register.
struct TNewEntry {
    QUuid Id;
    QDateTime CreatedAt;
    QString Host;
    QString Operator;
    TEntryVersion First;
};

// A search among the latest versions. Empty fields do not filter.
struct TRegisterFilter {
    QString Text{};                    // part of any text field, ignoring ASCII case
    QString LaboratoryNumber{};        // exact
    std::optional<QDate> From{}, To{}; // the entry's date (UTC), both days included
    QString Material{};                // exact
    QString Customer{};                // part of the customer, ignoring ASCII case
    std::optional<int> SerialNumber{};
    bool IncludeWithdrawn = true;
};

// "2026-0001": the year and the entry's number within it, four digits at least.
QString FormatLaboratoryNumber(int year, int sequence);

// The analysis part as compact JSON texts, and back. The decoders throw
// ERegisterError (Damaged) for a text that is not what the encoder writes.
QString EncodeCalibrations(const TAnalysisData& analysis);
QString EncodePeakList(const TPeakList& list);
QString EncodeSettings(const TAnalysisData& analysis);
void DecodeCalibrations(const QString& text, TAnalysisData& analysis);
TPeakList DecodePeakList(const QString& text);
void DecodeSettings(const QString& text, TAnalysisData& analysis);
