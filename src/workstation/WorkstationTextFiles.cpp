// "Sample" -> "Import" and "Export": spectrum text files as the measured sample.
#include "analysis/CalibrationFunctions.h"
#include "core/Ansi.h"
#include "core/Errors.h"
#include "core/FileDialogs.h"
#include "core/NumberFormat.h"
#include "core/formats/ExchangeCalibration.h"
#include "core/formats/SpectrumConversion.h"
#include "core/formats/SpectrumFormats.h"
#include "workstation/Workstation.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace {

// Default peak-width and efficiency calibrations of an imported spectrum
// (one whose format converts its calibration, or an exchange file imported
// into a sample that is not valid): width in keV as a function of the
// energy.
constexpr TPeakWidthCalibration ImportedWidth{0.26128f, 0.039008f, -0.0000096308f};
constexpr TEfficiencyCalibration ImportedEfficiency{-0.00103f, 0.02f, 662.0f, 1.0f};

// The rounded energy of `channel`, or std::nullopt when the calibration
// cannot be inverted there.
std::optional<std::int64_t> EnergyAtChannel(const TSampleFile& sample, double channel) {
    const TEnergyCalibration ecal = sample.Calibration.ECal;
    double energy = 0;
    if (ChannelToEnergy(sample.Sample.Spectrum.Size, sample.Sample.Spectrum.Offset, ecal, energy,
                        channel) != EnergyFound) {
        return std::nullopt;
    }
    return Round(energy);
}

// True when the file gives an energy calibration: coefficients that are not
// all zero, or N42 energy boundaries.
bool HasFileEnergy(const TTextSpectrum& read) {
    return !IsAllZero(read.Calibration) || !read.Spectrum.EnergyBoundaries.empty();
}

} // namespace

QString ApplyTextSpectrum(const TTextSpectrum& read, const QString& name, TSampleFile& sample,
                          QString* note) {
    const TCalSpectrum& spectrum = read.Spectrum;
    if (const QString refusal = SampleSizeRefusal(spectrum, name); !refusal.isEmpty()) {
        return refusal;
    }
    const TSpectrumFormat* format = FormatOfLayout(read.Layout);
    TEnergyCalibration ecal = sample.Calibration.ECal;
    const bool converted = format != nullptr && format->ImportEnergy != nullptr;
    if (converted) {
        if (const QString why = format->ImportEnergy(spectrum, read.Calibration, name, ecal);
            !why.isEmpty()) {
            return why;
        }
    }
    const bool foreign = format != nullptr && format->Exchange;
    QStringList notes;
    if (foreign) {
        double off = 0;
        if (!HasFileEnergy(read)) {
            notes << QCoreApplication::translate(
                         "TWorkstation", "%1 has no energy calibration; the sample's is kept.")
                         .arg(name);
        } else if (const QString why =
                       ChannelOfEnergy(read.Calibration, read.Spectrum.EnergyBoundaries,
                                       read.Spectrum.Size, ecal, off);
                   !why.isEmpty()) {
            return QStringLiteral("%1: %2").arg(name, why);
        } else if (off > ExchangeCalibrationTolerance) {
            // The cubic cannot follow the file's calibration closely: taken
            // all the same, but not without saying so.
            notes << QCoreApplication::translate(
                         "TWorkstation", "%1: the energy calibration is taken as a cubic of the "
                                         "energy that is up to %2 channels off the file's.")
                         .arg(name)
                         .arg(off, 0, 'f', 2);
        }
        if (!IsAllZero(read.Calibration) && spectrum.EnergyMiss > ExchangeCalibrationTolerance) {
            // A CSV file's energies that no cubic of the channel follows.
            notes << QCoreApplication::translate(
                         "TWorkstation",
                         "%1: the energies of the file follow no cubic of the channel; "
                         "the calibration taken from them is up to %2 channels off.")
                         .arg(name)
                         .arg(QString::fromStdString(FormatFixed(spectrum.EnergyMiss, 15, 2, '.')));
        }
        if (spectrum.Dropped > 0) {
            notes << QCoreApplication::translate(
                         "TWorkstation",
                         "%1: the counts of %2 channels beyond the %3 a sample holds "
                         "were left out.")
                         .arg(name)
                         .arg(spectrum.Dropped)
                         .arg(MaxChannels);
        }
    }

    TSampleFile s = sample;
    s.Sample.Spectrum.Size = static_cast<std::uint16_t>(spectrum.Size);
    s.Sample.Spectrum.Offset = static_cast<std::uint16_t>(spectrum.Offset);
    for (int i = 0; i < spectrum.Size; ++i) {
        s.Sample.Spectrum.Channel[i] = static_cast<float>(spectrum.Channels[i]);
    }
    TSampleParameter p = s.Sample.Parameter;
    p.SampleInterval = static_cast<std::uint32_t>(spectrum.LifeTime);
    p.SampleType = 0;
    p.Volume = 1.0f;
    p.Weight = 1.0f;
    // An N42 or CSV file may name the instrument and the sample.
    const auto named = [foreign](std::int32_t number) {
        return static_cast<std::uint16_t>(foreign ? std::clamp(number, 0, 65535) : 0);
    };
    p.SerialNumber = named(spectrum.SerialNumber);
    p.SampleID = named(spectrum.SampleID);
    s.Sample.Parameter = p;
    if (converted) {
        s.Calibration.ECal = ecal;
        s.Calibration.WCal = ImportedWidth;
        s.Calibration.RCal = ImportedEfficiency;
        s.CalibrationType = 1;
    }
    if (foreign) {
        // A laboratory imports spectra of its own detectors: their width and
        // efficiency calibrations stay those of a valid sample.
        s.Calibration.ECal = ecal;
        if (!IsTrue(sample.Valid)) {
            s.Calibration.WCal = ImportedWidth;
            s.Calibration.RCal = ImportedEfficiency;
            s.CalibrationType = 1;
        }
        TextToComment(s, AnsiToText(spectrum.Description));
    }
    s.Valid = 1;
    sample = s;
    if (note != nullptr) {
        *note = notes.join(QLatin1Char(' '));
    }
    return {};
}

TCommandResult TWorkstation::ImportSpectrum(const QString& path, char decimalSeparator,
                                            TTextSpectrum* read) {
    TTextSpectrum text;
    TCommandResult result;
    try {
        text.Layout = ReadSpectrumTextFile(path, decimalSeparator, text.Spectrum, text.Calibration);
    } catch (const EConversionError& e) {
        result.Status = CommandFailed;
        result.Messages << QString::fromUtf8(e.what());
        return result;
    }
    if (read != nullptr) {
        *read = text;
    }
    if (text.Layout == TTextLayout::Unrecognised) {
        result.Status = CommandNotRun;
        return result;
    }
    QString note;
    const bool wasValid = IsTrue(AnalysisState.MeasuredSample.Valid);
    const QString error =
        ApplyTextSpectrum(text, NativePath(path), AnalysisState.MeasuredSample, &note);
    if (!error.isEmpty()) {
        result.Status = CommandFailed;
        result.Messages << error;
        return result;
    }
    if (!note.isEmpty()) {
        result.Messages << note;
    }
    result.Caption = CurrentCaption =
        tr("Imported from ") + NativePath(QFileInfo(path).absoluteFilePath());
    if (IsExchangeLayout(text.Layout)) {
        // The file's description is the new comment; the edit shows it.
        result.Comment = CommentToText(AnalysisState.MeasuredSample);
        // The origins name the file only for what the import changed: the
        // energy calibration when the file has one, the width and efficiency
        // calibrations when the sample was not valid (and got the defaults).
        const bool fileEnergy = HasFileEnergy(text);
        if (fileEnergy || !wasValid) {
            AnalysisState.EWCalOrigin = FileNameOnly(path);
        }
        if (!wasValid) {
            AnalysisState.EfficiencyOrigin = FileNameOnly(path);
        }
    } else {
        AnalysisState.EWCalOrigin = FileNameOnly(path);
        AnalysisState.EfficiencyOrigin = FileNameOnly(path);
    }
    InvalidateSolverResults();
    OwnFile.clear();
    MarkUnsaved();
    result.Refresh = TRefresh::Analysis;
    result.Outcome = tr("Imported %1 channels from %2")
                         .arg(AnalysisState.MeasuredSample.Sample.Spectrum.Size)
                         .arg(NativePath(path));
    return result;
}

std::optional<TCommandResult> ExportRefusal(const TSampleFile& sample) {
    TCommandResult result;
    if (!IsTrue(sample.Valid)) {
        result.Status = CommandNotRun;
        return result;
    }
    const int size = sample.Sample.Spectrum.Size;
    if (size > MaxChannels) {
        result.Status = CommandFailed;
        result.Messages << QCoreApplication::translate(
                               "TWorkstation",
                               "The sample's spectrum size %1 exceeds the %2 channels a "
                               "sample holds; nothing was exported.")
                               .arg(size)
                               .arg(MaxChannels);
        return result;
    }
    return std::nullopt;
}

TCommandResult TWorkstation::ExportSpectrum(const QString& path, char decimalSeparator) {
    TCommandResult result;
    const TSampleFile& sample = AnalysisState.MeasuredSample;
    if (const std::optional<TCommandResult> refusal = ExportRefusal(AnalysisState.MeasuredSample)) {
        return *refusal;
    }
    const int size = sample.Sample.Spectrum.Size;
    TExportExtras extras;
    extras.FirstEnergy = EnergyAtChannel(sample, 0);
    extras.LastEnergy = EnergyAtChannel(sample, size - 1);
    const QByteArray text = SampleFileText(sample, extras, TExportFormat::Spa, decimalSeparator);
    QString error;
    if (!WriteSpectrumTextFile(path, text, error)) {
        result.Status = CommandFailed;
        result.Messages << error;
    } else {
        result.Outcome = tr("Exported to %1").arg(NativePath(path));
    }
    return result;
}
