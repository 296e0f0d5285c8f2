/*
 * Reads, checks and writes the program's binary record files: samples, energy and peak-width
 * calibrations, and efficiency calibrations. Each reader takes a bounded number of bytes. A Decode
 * function copies them into the record structs from fixed offsets and rejects counts beyond their
 * arrays and values that are not finite numbers. Only a record that passes replaces the caller's.
 * Samples come in a current layout copied whole and an older, shorter one rebuilt field by field;
 * writers pass the structs' raw bytes to WriteFileAtomically.
 */
#include "core/SampleFiles.h"

#include "core/FileDialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// The caller must have checked that offset + sizeof(T) bytes exist; memcpy copies regardless of
// how the source bytes are aligned.
template <typename T> void CopyOut(const QByteArray& bytes, qsizetype offset, T& value) {
    std::memcpy(&value, bytes.constData() + offset, sizeof(T));
}

QString ShortFileMessage(const QString& name, qsizetype have, int need) {
    return QCoreApplication::translate("Files", "Read beyond end of file: %1 holds %2 of %3 bytes")
        .arg(name)
        .arg(have)
        .arg(need);
}

} // namespace

// Reads at most maxBytes and returns true even when the file is shorter; the decoders then report
// the missing bytes.
bool ReadFileBytes(const QString& path, qint64 maxBytes, QByteArray& bytes, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QCoreApplication::translate("TWorkstation", "Could not open %1: %2")
                    .arg(path, file.errorString());
        return false;
    }
    bytes = file.read(maxBytes);
    return true;
}

// Returns an empty string for a record that passes, otherwise the first problem found. The counts
// are checked before the loops, which index the channel and peak arrays up to those counts.
QString CheckSampleRecord(const TSampleFile& sample) {
    const auto outside = [](const char* field, int value, int last) {
        return QCoreApplication::translate("Files", "%1 %2 is outside 0..%3")
            .arg(QLatin1String(field))
            .arg(value)
            .arg(last);
    };
    const auto notBoolean = [](const char* field, int value) {
        return QCoreApplication::translate("Files", "%1 %2 is neither 0 nor 1")
            .arg(QLatin1String(field))
            .arg(value);
    };
    const auto notFinite = [](const QString& field) {
        return field + QStringLiteral(" is not a finite number");
    };

    if (sample.Valid > 1) {
        return notBoolean("Valid byte", sample.Valid);
    }
    const int channels = sample.Sample.Spectrum.Size;
    if (channels > MaxChannels) {
        return outside("spectrum size", channels, MaxChannels);
    }
    const int peaks = sample.PeakList.Size;
    if (peaks > MaxPeaks) {
        return outside("peak list size", peaks, MaxPeaks);
    }
    if (sample.Results.Size > MaxPeaks) {
        return outside("result list size", sample.Results.Size, MaxPeaks);
    }
    if (sample.CalibrationType > 1) {
        return notBoolean("calibration type", sample.CalibrationType);
    }

    const TSampleParameter parameter = sample.Sample.Parameter;
    if (!std::isfinite(parameter.Weight)) {
        return notFinite(QCoreApplication::translate("Files", "weight"));
    }
    if (!std::isfinite(parameter.Volume)) {
        return notFinite(QCoreApplication::translate("Files", "volume"));
    }
    const TDetectorCalibration c = sample.Calibration;
    // Checked in this order; the first coefficient that is not finite names the message.
    const struct {
        const char* Name;
        float Value;
    } coefficients[] = {
        {"energy calibration C0", c.ECal.C0},     {"energy calibration C1", c.ECal.C1},
        {"energy calibration C2", c.ECal.C2},     {"energy calibration C3", c.ECal.C3},
        {"peak-width calibration W0", c.WCal.W0}, {"peak-width calibration W1", c.WCal.W1},
        {"peak-width calibration W2", c.WCal.W2}, {"efficiency calibration A0", c.RCal.A0},
        {"efficiency calibration B0", c.RCal.B0}, {"efficiency calibration Ecut", c.RCal.Ecut},
        {"efficiency calibration m", c.RCal.m},
    };
    for (const auto& coefficient : coefficients) {
        if (!std::isfinite(coefficient.Value)) {
            return notFinite(QLatin1String(coefficient.Name));
        }
    }
    // Only the peaks in use are checked; entries beyond the list's Size are not read.
    for (int i = 0; i < peaks; ++i) {
        const TPeakEntry peak = sample.PeakList.Peak[i];
        if (!std::isfinite(peak.Probability)) {
            return notFinite(QCoreApplication::translate("Files", "probability of peak %1").arg(i));
        }
        if (!std::isfinite(peak.Limit)) {
            return notFinite(QCoreApplication::translate("Files", "limit of peak %1").arg(i));
        }
    }
    for (int i = 0; i < channels; ++i) {
        if (!std::isfinite(sample.Sample.Spectrum.Channel[i])) {
            return notFinite(QCoreApplication::translate("Files", "count of channel %1").arg(i));
        }
    }
    return {};
}

// Builds the record from the older layout on a heap copy of the caller's record. If a check fails,
// the caller's record stays as it was; every field this layout does not carry keeps the caller's
// value.
bool DecodeShortLayout(const QByteArray& bytes, TSampleFile& sample, QString& error) {
    if (bytes.size() < ShortLayoutRecordSize) {
        error = QCoreApplication::translate("Files",
                                            "the older layout's record needs %1 bytes, %2 given")
                    .arg(ShortLayoutRecordSize)
                    .arg(bytes.size());
        return false;
    }
    std::uint16_t size = 0;
    std::uint16_t offset = 0;
    // The channel count and offset are two-byte integers at fixed places; the channels follow as
    // four-byte floats, channel i at byte 23 + 4i.
    CopyOut(bytes, 19, size);
    CopyOut(bytes, 21, offset);
    // Checked before the loop so that it copies no more channels than the older layout holds.
    if (size > ShortLayoutChannels) {
        error = QCoreApplication::translate(
                    "Files", "spectrum size %1 is outside 0..%2 (the older layout holds %2 "
                             "channels)")
                    .arg(size)
                    .arg(ShortLayoutChannels);
        return false;
    }
    auto s = std::make_unique<TSampleFile>(sample);
    CopyOut(bytes, 0, s->Sample.Parameter);
    s->Sample.Spectrum.Size = size;
    s->Sample.Spectrum.Offset = offset;
    for (int i = 0; i < size; ++i) {
        float v = 0;
        CopyOut(bytes, 23 + 4 * i, v);
        s->Sample.Spectrum.Channel[i] = v;
    }
    CopyOut(bytes, 2071, s->Calibration);
    CopyOut(bytes, 2115, s->PeakList);
    CopyOut(bytes, 2532, s->Results);
    CopyOut(bytes, 2725, s->CalibrationType);
    // The older layout has no valid byte or comment, so the record is marked valid and the comment
    // emptied.
    s->Valid = 1;
    s->Comment[0] = 0;
    // The same checks as for the current layout, run on the whole assembled record.
    if (QString problem = CheckSampleRecord(*s); !problem.isEmpty()) {
        error = problem;
        return false;
    }
    sample = *s;
    return true;
}

bool DecodeSampleFile(const QByteArray& bytes, const QString& name, TSampleFile& sample,
                      QString& error) {
    // Only a read of exactly the older layout's size selects it. Any other length needs the full
    // record, and bytes beyond it are ignored.
    if (bytes.size() == ShortSampleFileSize) {
        return DecodeShortLayout(bytes, sample, error);
    }
    if (bytes.size() < SampleFileSize) {
        error = ShortFileMessage(name, bytes.size(), SampleFileSize);
        return false;
    }
    auto s = std::make_unique<TSampleFile>();
    // The file's bytes are the record's memory image, copied whole.
    CopyOut(bytes, 0, *s);
    if (QString problem = CheckSampleRecord(*s); !problem.isEmpty()) {
        error = problem;
        return false;
    }
    sample = *s;
    return true;
}

bool ReadSampleFile(const QString& path, TSampleFile& sample, QString& error) {
    // At most 17319 bytes are read, so a file of any other length than the
    // short layout's never arrives as 2742 bytes.
    QFile file(path);
    QString reason;
    if (!file.open(QIODevice::ReadOnly)) {
        // An open failure and a decoding failure end in the same message: "Could not open", the
        // native path, then the reason on a new line.
        reason = file.errorString();
    } else if (DecodeSampleFile(file.read(SampleFileSize), QFileInfo(path).fileName(), sample,
                                reason)) {
        return true;
    }
    error = QCoreApplication::translate("TWorkstation", "Could not open ") + NativePath(path) +
            QLatin1Char('\n') + reason;
    return false;
}

bool WriteSampleFile(const QString& path, const TSampleFile& sample, QString& error) {
    // Writes the struct's bytes as they lie in memory, sizeof(TSampleFile) of them, the image
    // DecodeSampleFile copies back.
    return WriteFileAtomically(path,
                               QByteArray(reinterpret_cast<const char*>(&sample), sizeof sample),
                               error, QCoreApplication::translate("Files", "sample file"));
}

namespace {

QString NotFiniteMessage(const QString& name, const char* field) {
    return QCoreApplication::translate("Files", "%1: the coefficient %2 is not a finite number")
        .arg(name, QLatin1String(field));
}

} // namespace

bool DecodeEWCalFile(const QByteArray& bytes, const QString& name, TEnergyCalibration& ecal,
                     TPeakWidthCalibration& wcal, QString& error) {
    if (bytes.size() < EWCalFileSize) {
        error = ShortFileMessage(name, bytes.size(), EWCalFileSize);
        return false;
    }
    // Decoded into locals so that a rejected file leaves the caller's calibrations unchanged.
    TEnergyCalibration e{};
    TPeakWidthCalibration w{};
    CopyOut(bytes, 0, e);
    CopyOut(bytes, 16, w);
    // A coefficient that is no number would make every sample given this
    // calibration one that cannot be opened again.
    const std::pair<const char*, float> coefficients[] = {{"C0", e.C0}, {"C1", e.C1}, {"C2", e.C2},
                                                          {"C3", e.C3}, {"W0", w.W0}, {"W1", w.W1},
                                                          {"W2", w.W2}};
    for (const auto& [field, value] : coefficients) {
        if (!std::isfinite(value)) {
            error = NotFiniteMessage(name, field);
            return false;
        }
    }
    ecal = e;
    wcal = w;
    return true;
}

bool ReadEWCalFile(const QString& path, TEnergyCalibration& ecal, TPeakWidthCalibration& wcal,
                   QString& error) {
    QByteArray bytes;
    // Asks for exactly the size the decoder needs, so a longer file's extra bytes are never read.
    if (!ReadFileBytes(path, EWCalFileSize, bytes, error)) {
        return false;
    }
    return DecodeEWCalFile(bytes, QFileInfo(path).fileName(), ecal, wcal, error);
}

bool WriteEWCalFile(const QString& path, const TEnergyCalibration& ecal,
                    const TPeakWidthCalibration& wcal, QString& error) {
    // The energy calibration's bytes come first and the peak-width ones follow; DecodeEWCalFile
    // reads the peak-width ones from byte 16.
    QByteArray bytes(reinterpret_cast<const char*>(&ecal), sizeof ecal);
    bytes.append(reinterpret_cast<const char*>(&wcal), sizeof wcal);
    return WriteFileAtomically(path, bytes, error,
                               QCoreApplication::translate("Files", "calibration file"));
}

bool DecodeRCalFile(const QByteArray& bytes, const QString& name, TEfficiencyCalibration& rcal,
                    QString& error) {
    // Too few bytes or a coefficient that is not finite rejects the file and leaves rcal
    // unchanged, as for the energy and peak-width file.
    if (bytes.size() < RCalFileSize) {
        error = ShortFileMessage(name, bytes.size(), RCalFileSize);
        return false;
    }
    TEfficiencyCalibration r{};
    CopyOut(bytes, 0, r);
    const std::pair<const char*, float> coefficients[] = {
        {"A0", r.A0}, {"B0", r.B0}, {"Ecut", r.Ecut}, {"m", r.m}};
    for (const auto& [field, value] : coefficients) {
        if (!std::isfinite(value)) {
            error = NotFiniteMessage(name, field);
            return false;
        }
    }
    rcal = r;
    return true;
}

bool ReadRCalFile(const QString& path, TEfficiencyCalibration& rcal, QString& error) {
    QByteArray bytes;
    if (!ReadFileBytes(path, RCalFileSize, bytes, error)) {
        return false;
    }
    return DecodeRCalFile(bytes, QFileInfo(path).fileName(), rcal, error);
}

bool WriteRCalFile(const QString& path, const TEfficiencyCalibration& rcal, QString& error) {
    // The file is the efficiency calibration's bytes alone, sizeof(TEfficiencyCalibration) of
    // them.
    return WriteFileAtomically(path, QByteArray(reinterpret_cast<const char*>(&rcal), sizeof rcal),
                               error,
                               QCoreApplication::translate("Files", "efficiency calibration file"));
}
