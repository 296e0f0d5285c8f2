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

// The format a file name's extension names, compared without case: ".spa",
// ".spe", ".n42", ".csv". Anything else gives std::nullopt.
std::optional<TExportFormat> ExportFormatOfExtension(const QString& path);

// The format named by --format: "spa", "spe", "n42", "csv" (without case).
std::optional<TExportFormat> ExportFormatOfName(const QString& name);

// The file text of `spectrum` in `format` (SPA numbers with
// `decimalSeparator`; the other formats write a decimal point).
QByteArray ExchangeFileText(const TExchangeSpectrum& spectrum, TExportFormat format,
                            char decimalSeparator);

// The dialog of "Sample" -> "Export": the SPA filter first (and its default
// extension), then SPE, N42 and CSV. The chosen name's extension decides
// the format.
TFileDialogOptions SpectrumExportDialog();

// The ASCII SPE file of `sample`, lines ending in CR LF: $SPEC_ID (the
// comment, line breaks as blanks), $SPEC_REM (serial number, sample ID, weight, volume,
// and that the live time stands in for the real time), $DATE_MEA
// when the start is known, $MEAS_TIM (the sample interval as live and real
// time), $DATA (channels 0 to Size - 1, at most 4096, counts rounded half to
// even), and when the calibration is known $ENER_FIT (its straight line) and
// $MCA_CAL (all its coefficients up to the last one that is not zero, at
// least two), then $ENDRECORD.
QByteArray SpeFileText(const TSampleFile& sample, const TExportExtras& extras);
// The same of `spectrum`: DET#, SAMPLE#, WEIGHT and VOLUME only when known,
// $SPEC_REM only with one of them or the remark on the real time, and the
// real time itself in $MEAS_TIM when known.
QByteArray SpeFileText(const TExchangeSpectrum& spectrum);

// The N42-2012 document of `sample` (namespace
// http://physics.nist.gov/N42/2011/N42), valid against the standard's
// schema: a name-based UUID of the content (the same sample and extras give
// the same document), the instrument with its serial number (left out when
// 0) and this program as its software version, one detector, one energy
// calibration and one foreground RadMeasurement with the counts of channels
// 0 to Size - 1 and the comment as the spectrum's Remark.
// The calibration is EnergyOfChannel as its three coefficients when it is at
// most quadratic; otherwise EnergyBoundaries (or, without them, the
// polynomial's energies at the channel edges), edges below 0 keV as 0 with a
// Remark saying so; without any it is "0 0 0" with a Remark that the
// spectrum has no energy calibration. The record holds no real time and may
// hold no start, both of which the schema requires: the live time (the
// sample interval) stands in for the real time, or 0.001 s when it is 0,
// and an unknown start is written as N42UnknownStart; a Remark of the
// measurement says so.
QByteArray N42FileText(const TSampleFile& sample, const TExportExtras& extras);
// The same of `spectrum`: the serial number when known and not 0, and the
// real time, without the remark, when it is known and above 0.
QByteArray N42FileText(const TExchangeSpectrum& spectrum);

// CSV, lines ending in CR LF: comment lines "# live time (s),T",
// "# start,S" (when known), "# energy (keV) of channel,c0,c1,..." (when
// known, as for $MCA_CAL), "# serial number,N", "# sample ID,N" and
// "# description,TEXT" (when the comment is not empty), the header
// "Channel,Energy (keV),Counts", then one line per channel (0 to Size - 1,
// at most 4096): the channel, the energy of its lower edge (10 significant
// digits; empty without a calibration) and the rounded count. Spreadsheets
// show the comment lines as rows of their own; our reader takes live time,
// start, calibration and description from them.
QByteArray CsvSpectrumText(const TSampleFile& sample, const TExportExtras& extras);
// The same of `spectrum`, with "# real time (s),T" after the live time when
// the real time is known, and serial number and sample ID only when known.
QByteArray CsvSpectrumText(const TExchangeSpectrum& spectrum);
