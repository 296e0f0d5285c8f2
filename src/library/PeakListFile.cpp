/*
 * Reads and writes peak lists as the raw bytes of TPeakList. DecodePeakList checks the length, the
 * entry count and that each used entry's probability and limit are finite before it replaces the
 * caller's list. ReadPeakListFile adds the file name to any problem it finds, and
 * WritePeakListFile writes the encoded bytes through WriteFileAtomically.
 */
#include "library/PeakListFile.h"

#include "core/AtomicWrite.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>

QString DecodePeakList(const QByteArray& bytes, TPeakList& list) {
    // Shorter data is refused; longer data is accepted and its extra bytes are unused.
    if (bytes.size() < PeakListFileSize) {
        return QString("too short: %1 of %2 bytes").arg(bytes.size()).arg(PeakListFileSize);
    }
    TPeakList parsed{};
    // Decoded into a local, so a rejected file leaves list unchanged.
    std::memcpy(&parsed, bytes.constData(), sizeof(parsed));
    if (parsed.Size > MaxPeaks) {
        return QString("%1 entries in use, at most %2 are allowed").arg(parsed.Size).arg(MaxPeaks);
    }
    // A sample given a line whose figures are no numbers could not be
    // opened again once saved.
    for (int i = 0; i < parsed.Size; ++i) {
        const TPeakEntry& p = parsed.Peak[i];
        // Only entries below Size are checked.
        if (!std::isfinite(p.Probability) || !std::isfinite(p.Limit)) {
            return QString("the probability or limit of entry %1 is not a finite number")
                .arg(i + 1);
        }
    }
    list = parsed;
    return {};
}

QByteArray EncodePeakList(const TPeakList& list) {
    // The file is the in-memory image of the struct, PeakListFileSize bytes long.
    return QByteArray(reinterpret_cast<const char*>(&list), PeakListFileSize);
}

QString ReadPeakListFile(const QString& path, TPeakList& list) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QCoreApplication::translate("TLibraryForm", "Cannot open peak list file \"%1\": %2")
            .arg(path, file.errorString());
    }
    // Reads at most PeakListFileSize bytes; anything after them is ignored.
    const QByteArray bytes = file.read(PeakListFileSize);
    const QString problem = DecodePeakList(bytes, list);
    if (!problem.isEmpty()) {
        return QString("\"%1\" is not a valid peak list file: %2").arg(path, problem);
    }
    return {};
}

QString WritePeakListFile(const QString& path, const TPeakList& list) {
    QString error;
    if (!WriteFileAtomically(path, EncodePeakList(list), error,
                             QCoreApplication::translate("Files", "peak list file"))) {
        return error;
    }
    return {};
}
