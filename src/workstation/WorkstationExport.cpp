// "Sample" -> "Export" in the exchange formats: SPE, N42-2012 and CSV; and
// the conversion of a spectrum file from one format into another.
#include "calibration/ExchangeCalibration.h"
#include "core/Ansi.h"
#include "core/Errors.h"
#include "core/FileDialogs.h"
#include "core/NumberFormat.h"
#include "core/PolynomialFit.h"
#include "workstation/Workstation.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The calibration of `sample` as the exchange file in `format` carries it
// (see ExportSpectrumAs); notes on a calibration left out or followed only
// roughly go to `notes`, naming `path`.
void SampleEnergies(const TSampleFile& sample, TExportFormat format, const QString& path,
                    TExportExtras& extras, QStringList& notes) {
    std::vector<double> energies =
        EnergiesOfChannelNumbers(sample.Calibration.ECal, sample.Sample.Spectrum.Size);
    extras.EnergyOfChannel =
        EnergyOfChannelFit(sample.Calibration.ECal, sample.Sample.Spectrum.Size, energies);
    const int channels = std::min<int>(sample.Sample.Spectrum.Size, MaxChannels);
    if (energies.size() == static_cast<std::size_t>(channels) + 1) {
        extras.EnergyBoundaries = std::move(energies);
    }
    // N42 gives a calibration that is not a quadratic as the energies of the
    // channel edges, which follow the sample's exactly.
    const bool quadratic = extras.EnergyOfChannel && (*extras.EnergyOfChannel)[3] == 0;
    const bool exactEdges =
        format == TExportFormat::N42 && !quadratic && !extras.EnergyBoundaries.empty();
    if (!extras.EnergyOfChannel && !exactEdges) {
        if (channels >= 2) {
            notes << QCoreApplication::translate(
                         "TWorkstation", "%1: the sample's energy calibration cannot be turned "
                                         "into energies of the channels; it was left out.")
                         .arg(NativePath(path));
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
                         .arg(NativePath(path))
                         .arg(off, 0, 'f', 2);
        }
    }
}

} // namespace

TConversionResult ConvertSpectrumFile(const QString& input, const QString& output,
                                      char decimalSeparator, TExportFormat format) {
    TConversionResult result;
    TTextSpectrum read;
    try {
        read.Layout =
            ReadSpectrumTextFile(input, decimalSeparator, read.Spectrum, read.Calibration);
    } catch (const EConversionError& e) {
        result.Status = TConversionStatus::InputNotUsable;
        result.Messages << QString::fromUtf8(e.what());
        return result;
    }
    const QString inName = NativePath(input);
    if (read.Layout == TTextLayout::Unrecognised) {
        result.Status = TConversionStatus::InputNotUsable;
        result.Messages << QCoreApplication::translate(
                               "TWorkstation",
                               "%1: not a ZEMA, Vintrava, HELIOMAT7xx, SPE, N42 or CSV "
                               "spectrum file, or it cannot be read")
                               .arg(inName);
        return result;
    }
    const TCalSpectrum& s = read.Spectrum;
    const int n = std::clamp(s.Size, 0, MaxChannels);
    TExchangeSpectrum x;
    x.Counts.assign(s.Channels.begin(), s.Channels.begin() + n);
    x.LiveTime = s.LiveTime >= 0 ? s.LiveTime : s.LifeTime;
    if (s.RealTime >= 0) {
        x.RealTime = s.RealTime;
    }
    x.Start = s.Start;
    QStringList& notes = result.Messages;
    if (IsExchangeLayout(read.Layout)) {
        x.Description = s.FileDescription;
        if (s.SerialNumber >= 0) {
            x.SerialNumber = s.SerialNumber;
        }
        if (s.SampleID >= 0) {
            x.SampleID = s.SampleID;
        }
        // The file's own calibration passes through as it is.
        if (!IsAllZero(read.Calibration)) {
            x.EnergyOfChannel = read.Calibration;
        } else if (!s.EnergyBoundaries.empty()) {
            x.EnergyBoundaries.assign(
                s.EnergyBoundaries.begin(),
                s.EnergyBoundaries.begin() +
                    static_cast<std::ptrdiff_t>(
                        std::min(s.EnergyBoundaries.size(), static_cast<std::size_t>(n) + 1)));
            const bool edgesFit = x.EnergyBoundaries.size() == static_cast<std::size_t>(n) + 1;
            if (format != TExportFormat::N42 || !edgesFit) {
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
    } else if (read.Layout != TTextLayout::Vintrava) {
        // ZEMA and HELIOMAT7xx give the channel of the energy; it is turned
        // around as the export of the imported sample does.
        auto sample = std::make_unique<TSampleFile>();
        QString note;
        const QString why = ApplyTextSpectrum(read, inName, *sample, &note);
        if (!why.isEmpty()) {
            notes << why + QCoreApplication::translate("TWorkstation",
                                                       "; the energy calibration was left out.");
        } else {
            TExportExtras extras;
            SampleEnergies(*sample, format, output, extras, notes);
            x.EnergyOfChannel = extras.EnergyOfChannel;
            x.EnergyBoundaries = std::move(extras.EnergyBoundaries);
        }
    }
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
    if (!WriteSpectrumTextFile(output, bytes, error)) {
        result.Status = TConversionStatus::OutputNotWritten;
        result.Messages = QStringList{error};
    }
    return result;
}

TCommandResult TWorkstation::ExportSpectrumAs(const QString& path, char decimalSeparator,
                                              TExportFormat format) {
    if (format == TExportFormat::Spa) {
        return ExportSpectrum(path, decimalSeparator);
    }
    TCommandResult result;
    const TSampleFile& sample = AnalysisState.MeasuredSample;
    if (const std::optional<TCommandResult> refusal = ExportRefusal(AnalysisState.MeasuredSample)) {
        return *refusal;
    }
    TExportExtras extras;
    QStringList notes;
    SampleEnergies(sample, format, path, extras, notes);
    // The record keeps no start; an imported sample's comment names it.
    extras.Start = MeasurementStartOfComment(
        std::string_view(reinterpret_cast<const char*>(sample.Comment + 1), sample.Comment[0]));
    const QByteArray bytes =
        ExchangeFileText(ExchangeSpectrumOfSample(sample, extras), format, decimalSeparator);
    QString error;
    if (!WriteSpectrumTextFile(path, bytes, error)) {
        result.Status = CommandFailed;
        result.Messages << error;
    } else {
        result.Messages << notes;
        result.Outcome = tr("Exported to %1").arg(NativePath(path));
    }
    return result;
}
