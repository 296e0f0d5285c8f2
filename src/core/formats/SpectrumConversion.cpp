/*
 * Converts a spectrum text file straight into an export format, and derives the energies a
 * sample's file carries. ConvertSpectrumFile reads the input with ReadSpectrumTextFile and finds
 * the reading row with FormatOfLayout. It copies counts, times and start, and for exchange formats
 * the identifiers and calibration, into a TExchangeSpectrum, then writes it with ExchangeFileText
 * and WriteSpectrumTextFile. A calibration given as channel of energy goes through a temporary
 * sample record and SampleFileEnergies, the same path a sample's export takes. Losses that do not
 * stop the conversion become notes in Messages, and failures set Status.
 */
#include "core/formats/SpectrumConversion.h"

#include "core/Errors.h"
#include "core/PolynomialFit.h"
#include "core/formats/ExchangeCalibration.h"
#include "core/formats/SpectrumFormats.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

QString NativeName(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// "%1: not a ZEMA, Vintrava, ... or CSV spectrum file, or it cannot be
// read", the list of the formats read joined as the language joins it.
QString NotASpectrumFile(const QString& name) {
    // Only rows with a reader are listed, in table order. For names A, B and C the loop builds
    // "A", then "A, B", then "A, B or C". Two names give "A or B", and one name stands alone.
    QString list;
    const auto readers = SpectrumFormats();
    std::vector<QString> names;
    for (const TSpectrumFormat* f : readers) {
        if (f->TryRead) {
            names.push_back(QString::fromLatin1(f->Name));
        }
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i == 0) {
            list = names[i];
        } else if (i + 1 < names.size()) {
            list = QCoreApplication::translate("TWorkstation", "%1, %2", "a list of format names")
                       .arg(list, names[i]);
        } else {
            list = QCoreApplication::translate("TWorkstation", "%1 or %2",
                                               "the last two of a list of format names")
                       .arg(list, names[i]);
        }
    }
    return QCoreApplication::translate("TWorkstation",
                                       "%1: not a %2 spectrum file, or it cannot be read")
        .arg(name, list);
}

} // namespace

// A Size equal to MaxChannels is accepted; only negative sizes and sizes above it are refused.
QString SampleSizeRefusal(const TCalSpectrum& spectrum, const QString& name) {
    if (spectrum.Size < 0 || spectrum.Size > MaxChannels) {
        return QCoreApplication::translate(
                   "TWorkstation", "%1: a spectrum of %2 channels; a sample holds at most %3")
            .arg(name)
            .arg(spectrum.Size)
            .arg(MaxChannels);
    }
    return {};
}

void SampleFileEnergies(const TSampleFile& sample, TExportFormat format, const QString& path,
                        TExportExtras& extras, QStringList& notes) {
    // The boundaries are kept only when there is one more energy than channels, the edges of every
    // channel; for 4096 channels that is 4097 values.
    std::vector<double> energies =
        EnergiesOfChannelNumbers(sample.Calibration.ECal, sample.Sample.Spectrum.Size);
    extras.EnergyOfChannel =
        EnergyOfChannelFit(sample.Calibration.ECal, sample.Sample.Spectrum.Size, energies);
    const int channels = std::min<int>(sample.Sample.Spectrum.Size, MaxChannels);
    if (energies.size() == static_cast<std::size_t>(channels) + 1) {
        extras.EnergyBoundaries = std::move(energies);
    }
    // A format that writes channel edges gives a calibration that is not a
    // quadratic as the energies of the edges, which follow the sample's
    // exactly.
    const bool quadratic = extras.EnergyOfChannel && (*extras.EnergyOfChannel)[3] == 0;
    // With no fitted polynomial `quadratic` is false, so a format that writes edges still gets
    // exact edges when they exist.
    const bool exactEdges = FormatOfExport(format)->WritesChannelEdges && !quadratic &&
                            !extras.EnergyBoundaries.empty();
    if (!extras.EnergyOfChannel && !exactEdges) {
        // A spectrum of fewer than two channels loses its calibration without a note.
        if (channels >= 2) {
            notes << QCoreApplication::translate(
                         "TWorkstation", "%1: the sample's energy calibration cannot be turned "
                                         "into energies of the channels; it was left out.")
                         .arg(NativeName(path));
        }
    } else if (!exactEdges) {
        // A calibration the file's polynomial cannot follow closely is
        // written all the same, but not without saying so.
        const double off =
            LargestChannelError(*extras.EnergyOfChannel, sample.Calibration.ECal, channels);
        if (off > ExchangeCalibrationTolerance) {
            notes << QCoreApplication::translate("TWorkstation",
                                                 "%1: the energy calibration is written as a "
                                                 "polynomial of the channel that is up to %2 "
                                                 "channels off the sample's.")
                         .arg(NativeName(path))
                         .arg(off, 0, 'f', 2);
        }
    }
}

TConversionResult ConvertSpectrumFile(const QString& input, const QString& output,
                                      char decimalSeparator, TExportFormat format) {
    TConversionResult result;
    // Later steps treat a negative LiveTime, RealTime, SerialNumber or SampleID as not given by
    // the file.
    TCalSpectrum s{0, 0, 0, 0, {}, 0, 0, {}, {}, -1, -1, {}, 0, -1, -1, {}};
    TFileCalibration calibration{};
    TTextLayout layout = TTextLayout::Unrecognised;
    // Only EConversionError is turned into a result; any other exception leaves this function.
    try {
        layout = ReadSpectrumTextFile(input, decimalSeparator, s, calibration);
    } catch (const EConversionError& e) {
        result.Status = TConversionStatus::InputNotUsable;
        result.Messages << QString::fromUtf8(e.what());
        return result;
    }
    const QString inName = NativeName(input);
    const TSpectrumFormat* read = FormatOfLayout(layout);
    // A layout without a reader row, such as Unrecognised when no reader uses it, ends here with
    // the list of readable formats.
    if (read == nullptr) {
        result.Status = TConversionStatus::InputNotUsable;
        result.Messages << NotASpectrumFile(inName);
        return result;
    }
    // Counts beyond n are not copied; they are counted in `dropped` below.
    const int n = std::clamp(s.Size, 0, MaxChannels);
    TExchangeSpectrum x;
    x.Counts.assign(s.Channels.begin(), s.Channels.begin() + n);
    // The integer LifeTime stands in when the file gave no fractional live time.
    x.LiveTime = s.LiveTime >= 0 ? s.LiveTime : s.LifeTime;
    if (s.RealTime >= 0) {
        x.RealTime = s.RealTime;
    }
    x.Start = s.Start;
    QStringList& notes = result.Messages;
    // Formats that are not exchange formats contribute only counts, times and start; description
    // and identifiers stay empty.
    if (read->Exchange) {
        x.Description = s.FileDescription;
        if (s.SerialNumber >= 0) {
            x.SerialNumber = s.SerialNumber;
        }
        if (s.SampleID >= 0) {
            x.SampleID = s.SampleID;
        }
        // The file's own calibration passes through as it is.
        if (!IsAllZero(calibration)) {
            x.EnergyOfChannel = calibration;
        } else if (!s.EnergyBoundaries.empty()) {
            // At most n + 1 edges are taken, so extra edges past the last kept channel are
            // ignored.
            x.EnergyBoundaries.assign(
                s.EnergyBoundaries.begin(),
                s.EnergyBoundaries.begin() +
                    static_cast<std::ptrdiff_t>(
                        std::min(s.EnergyBoundaries.size(), static_cast<std::size_t>(n) + 1)));
            const bool edgesFit = x.EnergyBoundaries.size() == static_cast<std::size_t>(n) + 1;
            // The edges are fitted into a polynomial when the output cannot write edges or the
            // edge count does not match n + 1; the edges themselves stay in `x` as well.
            if (!FormatOfExport(format)->WritesChannelEdges || !edgesFit) {
                double off = 0;
                x.EnergyOfChannel = EnergyOfChannelOfEdges(x.EnergyBoundaries, n, off);
                if (!x.EnergyOfChannel) {
                    notes << QCoreApplication::translate(
                                 "TWorkstation", "%1: the energies of the channel edges give no "
                                                 "energy calibration; it was left out.")
                                 .arg(inName);
                } else if (off > ExchangeCalibrationTolerance) {
                    notes << QCoreApplication::translate(
                                 "TWorkstation", "%1: the energy calibration is written as a "
                                                 "polynomial of the channel that is up to %2 "
                                                 "channels off the file's channel edges.")
                                 .arg(inName)
                                 .arg(off, 0, 'f', 2);
                }
            }
        }
    } else if (read->ImportEnergy) {
        // The file gives the channel of the energy; it is turned around as
        // the export of the imported sample does.
        auto sample = std::make_unique<TSampleFile>();
        // The size is checked first so the sample record is never given more channels than it
        // holds.
        QString why = SampleSizeRefusal(s, inName);
        if (why.isEmpty()) {
            why = read->ImportEnergy(s, calibration, inName, sample->Calibration.ECal);
        }
        if (!why.isEmpty()) {
            notes << why + QCoreApplication::translate("TWorkstation",
                                                       "; the energy calibration was left out.");
        } else {
            // Only Size is set; the counts are not needed, since the record is used just to derive
            // energies from the calibration.
            sample->Sample.Spectrum.Size = static_cast<std::uint16_t>(s.Size);
            TExportExtras extras;
            SampleFileEnergies(*sample, format, output, extras, notes);
            x.EnergyOfChannel = extras.EnergyOfChannel;
            x.EnergyBoundaries = std::move(extras.EnergyBoundaries);
        }
    }
    // Adds the reader's own dropped channels to those cut at MaxChannels. A file of 5000 channels
    // with MaxChannels at 4096 gives 904 here.
    const std::int64_t dropped = s.Dropped + std::max(0, s.Size - n);
    if (dropped > 0) {
        notes << QCoreApplication::translate(
                     "TWorkstation",
                     "%1: the counts of %2 channels beyond the first %3 were left out.")
                     .arg(inName)
                     .arg(dropped)
                     .arg(MaxChannels);
    }
    const QByteArray bytes = ExchangeFileText(x, format, decimalSeparator);
    QString error;
    // On a failed write the notes are replaced by the error alone.
    if (!WriteSpectrumTextFile(output, bytes, error)) {
        result.Status = TConversionStatus::OutputNotWritten;
        result.Messages = QStringList{error};
    }
    // Status stays Converted, set by default, when nothing failed.
    return result;
}
