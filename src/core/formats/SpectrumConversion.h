// Converting a spectrum file into another format, file to file, and the
// energies a sample's spectrum file carries.
#pragma once

#include "core/SpectrumExportFiles.h"
#include "core/SpectrumTextFile.h"
#include "core/sample_types.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// How a conversion of a spectrum file ended.
enum class TConversionStatus : std::uint8_t {
    Converted = 0,
    InputNotUsable = 1,   // the input cannot be read or is no spectrum file we know
    OutputNotWritten = 2, // the output could not be written
};

struct TConversionResult {
    TConversionStatus Status = TConversionStatus::Converted;
    // The reason when not converted; otherwise notes on what was left out
    // or carried over only approximately, empty when nothing.
    QStringList Messages;
};

// Reads the spectrum file `input` (every layout ReadSpectrumTextFile knows,
// numbers with `decimalSeparator`) and writes it to `output` in `format`,
// atomically, without going through a sample record: counts, live and real
// time, start, description, serial number and sample ID as the file gives
// them. The real time is left out (SPE and N42 then give the live time with
// a remark) when the file has none. The energy calibration passes through as
// the file's coefficients, or its N42 channel edges (to a format that writes
// channel edges as they are, to the others as the energy of the channel
// fitted as for an export); a calibration of the channel of the energy
// (ZEMA, HELIOMAT7xx: the row's ImportEnergy) is turned into the energy of
// the channel as an export does from the imported sample's. Channels
// beyond MaxChannels are left out with a note. SPA gets the counts, the
// rounded energies of the first and last channel, the live time and the
// description.
TConversionResult ConvertSpectrumFile(const QString& input, const QString& output,
                                      char decimalSeparator, TExportFormat format);

// The reason why a spectrum of `spectrum.Size` channels read from the file
// `name` cannot become a sample's, empty when it can.
QString SampleSizeRefusal(const TCalSpectrum& spectrum, const QString& name);

// The calibration of `sample` as a file in `format` carries it: the energy
// of the channel fitted to the sample's channel-of-energy calibration, and
// the energies of the channel edges. Notes on a calibration left out or
// followed only roughly go to `notes`, naming `path`.
void SampleFileEnergies(const TSampleFile& sample, TExportFormat format, const QString& path,
                        TExportExtras& extras, QStringList& notes);
