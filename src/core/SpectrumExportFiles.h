// The exchange formats "Sample" -> "Export" writes besides the SPA file:
// ASCII SPE, N42-2012 XML and CSV.
#pragma once

#include "core/Prompt.h"
#include "core/SpectrumTextFile.h"
#include "core/sample_types.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class TExportFormat : std::uint8_t {
    Spa = 0,
    Spe = 1,
    N42 = 2,
    Csv = 3,
};

// What a spectrum file carries besides the sample record: the energy (keV)
// of array index i as c[0] + c[1]*i + c[2]*i^2 + c[3]*i^3, and the
// measurement's start. Either may be missing; a writer then leaves its
// section out.
struct TExportExtras {
    std::optional<TFileCalibration> EnergyOfChannel;
    // The energy (keV) of each channel edge j = 0 to Size (edge j is where
    // channel j starts) as the sample's calibration gives it; empty when
    // unknown. N42 writes these when EnergyOfChannel is not at most
    // quadratic.
    std::vector<double> EnergyBoundaries;
    // "yyyy-MM-ddTHH:mm:ss" with optional fraction and offset, as
    // MeasurementStartText accepts it; empty when unknown.
    std::string Start;
    // The rounded energies (keV) of channel 0 and of channel Size - 1 by the
    // sample's calibration (SPA's E_min and E_max); std::nullopt when
    // unknown.
    std::optional<std::int64_t> FirstEnergy;
    std::optional<std::int64_t> LastEnergy;
};

// What the SPE, N42 and CSV writers write: a spectrum with what its source
// knows of it, from a sample (see ExchangeSpectrumOfSample) or straight
// from a file another program wrote. Whatever is missing is left out of
// the file, or, where the format requires it, stood in for with the file
// saying so.
struct TExchangeSpectrum {
    // Counts of channels 0 on; the writers write at most MaxChannels.
    std::vector<std::int32_t> Counts;
    double LiveTime = 0; // seconds
    // Seconds; without it SPE and N42 give the live time in its place, with
    // a remark that says so.
    std::optional<double> RealTime;
    // As TExportExtras::Start.
    std::string Start;
    // As TExportExtras.
    std::optional<TFileCalibration> EnergyOfChannel;
    std::vector<double> EnergyBoundaries;
    // Windows-1252 bytes; line breaks are written as blanks.
    std::string Description;
    std::optional<std::int32_t> SerialNumber;
    std::optional<std::int32_t> SampleID;
    std::optional<double> Weight; // kg
    std::optional<double> Volume; // l
};

// The spectrum of `sample` (channels 0 to Size - 1, at most MaxChannels,
// counts rounded half to even, negative ones as 0) with its sample interval
// as live time, no real time, its serial number, sample ID, weight, volume
// and comment, and the calibration and start of `extras`.
TExchangeSpectrum ExchangeSpectrumOfSample(const TSampleFile& sample, const TExportExtras& extras);

// The format a file name's extension names, compared without case (".spa",
// ".spe", ".n42", ".csv": a writer's --format name). Anything else gives
// std::nullopt.
std::optional<TExportFormat> ExportFormatOfExtension(const QString& path);

// The format named by --format: "spa", "spe", "n42", "csv" (without case).
std::optional<TExportFormat> ExportFormatOfName(const QString& name);

// The file text of `spectrum` in `format` (SPA numbers with
// `decimalSeparator`; the other formats write a decimal point).
QByteArray ExchangeFileText(const TExchangeSpectrum& spectrum, TExportFormat format,
                            char decimalSeparator);

// The file text of `sample` with what `extras` adds in `format`: the
// format's own writer of a sample (SPA) or ExchangeFileText of
// ExchangeSpectrumOfSample.
QByteArray SampleFileText(const TSampleFile& sample, const TExportExtras& extras,
                          TExportFormat format, char decimalSeparator);

// The dialog of "Sample" -> "Export": the SPA filter first (and its default
// extension), then the other writers in the table's order (SPE, N42, CSV).
// The chosen name's extension decides the format.
TFileDialogOptions SpectrumExportDialog();
TFileDialogOptions SpaSaveDialog();

// Writes a spectrum file atomically. On failure returns false with `error`
// naming the file and the reason; the file that was there is left as it was.
bool WriteSpectrumTextFile(const QString& path, const QByteArray& text, QString& error);
