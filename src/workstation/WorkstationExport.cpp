// "Sample" -> "Export" in the exchange formats: SPE, N42-2012 and CSV; and
// the conversion of a spectrum file from one format into another.
#include "core/Ansi.h"
#include "core/Errors.h"
#include "core/FileDialogs.h"
#include "core/NumberFormat.h"
#include "core/PolynomialFit.h"
#include "workstation/Workstation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The energy (keV) at which the calibration channel = C0 + C1*E + C2*E^2 +
// C3*E^3 reaches `channel`, by Newton's method from the straight line's
// answer; std::nullopt when it does not converge on a rising stretch.
std::optional<double> EnergyOfChannel(const TEnergyCalibration& ecal, double channel,
                                      double start) {
    const double c0 = ecal.C0, c1 = ecal.C1, c2 = ecal.C2, c3 = ecal.C3;
    double e = start;
    for (int step = 0; step < 60; ++step) {
        const double value = c0 + e * (c1 + e * (c2 + e * c3)) - channel;
        const double slope = c1 + e * (2 * c2 + e * 3 * c3);
        if (!(slope > 0) || !std::isfinite(value)) {
            return std::nullopt;
        }
        const double next = e - value / slope;
        if (std::abs(next - e) <= 1e-10 * (1 + std::abs(e))) {
            return next;
        }
        e = next;
    }
    return std::nullopt;
}

// The energies (keV) at which the sample's calibration reaches channel
// numbers 0 to Size (at most MaxChannels), or as far as it can be inverted:
// fewer values when it cannot be inverted over every channel.
std::vector<double> EnergiesOfChannelNumbers(const TSampleFile& sample) {
    const TEnergyCalibration ecal = sample.Calibration.ECal;
    const int n = std::min<int>(sample.Sample.Spectrum.Size, MaxChannels);
    std::vector<double> energies;
    if (n < 2 || !(ecal.C1 != 0) || !std::isfinite(ecal.C0) || !std::isfinite(ecal.C2) ||
        !std::isfinite(ecal.C3)) {
        return energies;
    }
    double start = (0 - static_cast<double>(ecal.C0)) / ecal.C1;
    for (int i = 0; i <= n; ++i) {
        const std::optional<double> e = EnergyOfChannel(ecal, i, start);
        if (!e) {
            break;
        }
        energies.push_back(*e);
        start = *e;
    }
    return energies;
}

// The energy of array index i as a polynomial of i: a quadratic when it
// stays within a twentieth of a channel of the sample's calibration over the
// spectrum, otherwise a cubic; std::nullopt when the calibration cannot be
// inverted over every channel. `energies` are those of
// EnergiesOfChannelNumbers.
std::optional<TFileCalibration> EnergyOfChannelFit(const TSampleFile& sample,
                                                   const std::vector<double>& energies) {
    const TEnergyCalibration ecal = sample.Calibration.ECal;
    const int n = std::min<int>(sample.Sample.Spectrum.Size, MaxChannels);
    if (n < 2 || energies.size() < static_cast<std::size_t>(n)) {
        return std::nullopt;
    }
    if (ecal.C2 == 0 && ecal.C3 == 0) {
        // A straight line inverts exactly.
        return TFileCalibration{-static_cast<double>(ecal.C0) / ecal.C1, 1.0 / ecal.C1, 0, 0};
    }
    const std::vector<double> channelEnergies(energies.begin(), energies.begin() + n);
    std::vector<double> indices(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        indices[static_cast<std::size_t>(i)] = i;
    }
    const std::optional<TFileCalibration> quadratic =
        FitLeastSquaresPolynomial(indices, channelEnergies, 2);
    if (quadratic && LargestChannelError(*quadratic, ecal, n) <= 0.05) {
        return quadratic;
    }
    const std::optional<TFileCalibration> cubic =
        FitLeastSquaresPolynomial(indices, channelEnergies, 3);
    return cubic ? cubic : quadratic;
}

// The calibration of `sample` as the exchange file in `format` carries it
// (see ExportSpectrumAs); notes on a calibration left out or followed only
// roughly go to `notes`, naming `path`.
void SampleEnergies(const TSampleFile& sample, TExportFormat format, const QString& path,
                    TExportExtras& extras, QStringList& notes) {
    std::vector<double> energies = EnergiesOfChannelNumbers(sample);
    extras.EnergyOfChannel = EnergyOfChannelFit(sample, energies);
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
            notes << QStringLiteral("%1: the sample's energy calibration cannot be turned "
                                    "into energies of the channels; it was left out.")
                         .arg(NativePath(path));
        }
    } else if (!exactEdges) {
        // A calibration the file's polynomial cannot follow closely is
        // written all the same, but not without saying so.
        const double off =
            LargestChannelError(*extras.EnergyOfChannel, sample.Calibration.ECal, channels);
        if (off > 0.1) {
            notes << QStringLiteral("%1: the energy calibration is written as a "
                                    "polynomial of the channel that is up to %2 "
                                    "channels off the sample's.")
                         .arg(NativePath(path))
                         .arg(off, 0, 'f', 2);
        }
    }
}

// The energy of the channel as a polynomial through the channel edges
// `edges` (keV, edge i where channel i starts) of `channels` channels: a
// quadratic when it stays within a twentieth of a channel of every edge,
// otherwise a cubic. `off` is the largest distance in channels.
std::optional<TFileCalibration> EnergyOfChannelOfEdges(const std::vector<double>& edges,
                                                       int channels, double& off) {
    off = 0;
    if (channels < 2 || edges.size() < static_cast<std::size_t>(channels) + 1) {
        return std::nullopt;
    }
    std::vector<double> indices;
    for (int i = 0; i <= channels; ++i) {
        indices.push_back(i);
    }
    const std::vector<double> used(edges.begin(), edges.begin() + channels + 1);
    const auto miss = [&](const TFileCalibration& c) {
        double largest = 0;
        for (int i = 0; i < channels; ++i) {
            const auto k = static_cast<std::size_t>(i);
            const double width = used[k + 1] - used[k];
            const double d = std::abs(c[0] + i * (c[1] + i * (c[2] + i * c[3])) - used[k]) / width;
            largest =
                std::isfinite(d) ? std::max(largest, d) : std::numeric_limits<double>::infinity();
        }
        return largest;
    };
    std::optional<TFileCalibration> best;
    for (int degree = 2; degree <= 3; ++degree) {
        const std::optional<TFileCalibration> c = FitLeastSquaresPolynomial(indices, used, degree);
        if (c && (!best || miss(*c) < off)) {
            best = c;
            off = miss(*c);
        }
        if (best && off <= 0.05) {
            break;
        }
    }
    return best;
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
        result.Messages << QStringLiteral("%1: not a ZEMA, Vintrava, HELIOMAT7xx, SPE, N42 or CSV "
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
                    notes << QStringLiteral("%1: the energies of the channel edges give no "
                                            "energy calibration; it was left out.")
                                 .arg(inName);
                } else if (off > 0.1) {
                    notes << QStringLiteral("%1: the energy calibration is written as a "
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
            notes << why + QStringLiteral("; the energy calibration was left out.");
        } else {
            TExportExtras extras;
            SampleEnergies(*sample, format, output, extras, notes);
            x.EnergyOfChannel = extras.EnergyOfChannel;
            x.EnergyBoundaries = std::move(extras.EnergyBoundaries);
        }
    }
    const std::int64_t dropped = s.Dropped + std::max(0, s.Size - n);
    if (dropped > 0) {
        notes << QStringLiteral("%1: the counts of %2 channels beyond the first %3 were left out.")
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
    const TSampleFile& sample = State.MeasuredSample;
    if (const std::optional<TCommandResult> refusal = RefuseExport()) {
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
    }
    return result;
}
