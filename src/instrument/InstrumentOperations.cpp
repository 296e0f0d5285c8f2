/*
 * Provides the parts of the instrument operations that are not commands: translated status texts,
 * serial port discovery and the text of the information message. Port discovery runs in two steps.
 * CandidatePortNames lists the names this platform might offer, and ListOpenablePorts keeps those
 * that a fresh port from the link can open. AvailablePortNames chains the two. All user-facing
 * texts are translated in the TWorkstation context.
 */
#include "instrument/InstrumentOperations.h"

#include "core/NumberFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <memory>

#ifndef Q_OS_WIN
#include <csignal>
#endif

// Any code without a case here gives an empty string.
QString StatusMessage(TComStatus status) {
    switch (status) {
    case ComStatus::PortNotAvailable:
        return QCoreApplication::translate(
            "TWorkstation", "Com port not available! Port selected? Cable connected?");
    case ComStatus::TimeOut:
        return QCoreApplication::translate("TWorkstation",
                                           "Time out! Port selected? Cable connected?");
    case ComStatus::MemoryFailed:
        return QCoreApplication::translate("TWorkstation", "Instrument memory access failed!");
    case ComStatus::Busy:
        return QCoreApplication::translate("TWorkstation", "Can not read data while sampling!");
    case ComStatus::Unexpected:
        return QCoreApplication::translate("TWorkstation", "Unexpected response from instrument!");
    case ComStatus::WriteFailed:
        return QCoreApplication::translate(
            "TWorkstation", "Could not write to selected directory! Write protection released?");
    default:
        return {};
    }
}

QString SimulatorLinkDirectory() {
    return QDir::tempPath();
}

QStringList CandidatePortNames() {
    QStringList names;
#ifdef Q_OS_WIN
    // COM10 and above are written with the //./ device prefix, so the list runs COM9 and then
    // //./COM10.
    for (int n = 1; n <= 255; ++n) {
        names << (n <= 9 ? QStringLiteral("COM%1") : QStringLiteral("//./COM%1")).arg(n);
    }
#else
    const QDir dev(QStringLiteral("/dev"));
    const QStringList patterns = {QStringLiteral("ttyS*"), QStringLiteral("ttyUSB*"),
                                  QStringLiteral("ttyACM*"), QStringLiteral("ttyAMA*"),
                                  QStringLiteral("rfcomm*")};
    for (const QString& pattern : patterns) {
        // Only readable system entries matching the pattern are kept. Each pattern's matches are
        // sorted on their own, so every ttyS device comes before any ttyUSB device.
        QStringList found = dev.entryList({pattern}, QDir::System | QDir::Files | QDir::Readable);
        // Natural order: ttyS2 before ttyS10.
        std::sort(found.begin(), found.end(), [](const QString& a, const QString& b) {
            // Shorter names sort first and names of equal length compare as text: ttyS2 (5
            // characters) comes before ttyS10 (6), which plain text order would reverse.
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        for (const QString& name : found) {
            names << dev.filePath(name);
        }
    }
    // Simulators publish a link zksim-<pid> to their device and remove it on
    // exit; a link whose process has gone is skipped.
    const QDir links(SimulatorLinkDirectory());
    for (const QString& name :
         links.entryList({QStringLiteral("zksim-*")}, QDir::System | QDir::Files, QDir::Name)) {
        bool ok = false;
        // mid(6) drops the six characters of the zksim- prefix. zksim-1234 yields 1234, while
        // zksim-abc fails the conversion and is skipped.
        const long pid = name.mid(6).toLong(&ok);
        // kill with signal 0 sends nothing and only probes the process. It fails both when the
        // process is gone and when it may not be signalled, and in either case the link is
        // skipped.
        if (!ok || pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) != 0) {
            continue;
        }
        names << links.filePath(name);
    }
#endif
    return names;
}

QStringList ListOpenablePorts(const QStringList& candidates, const TInstrumentLink& link) {
    QStringList open;
    for (const QString& name : candidates) {
        // A new port object for each candidate, so a failed open cannot affect the next one; a
        // null port from the link counts as not openable.
        std::unique_ptr<TSerialPort> port = link.NewPort();
        if (port && port->Open(name)) {
            // Closed at once, so the port stays free for the exchange that opens it later.
            port->Close();
            open << name;
        }
    }
    return open;
}

QStringList AvailablePortNames(const TInstrumentLink& link) {
    return ListOpenablePorts(CandidatePortNames(), link);
}

QString InstrumentInfoText(const TInstrumentInfo& info) {
    const auto n = [](unsigned v) { return QString::number(v); };
    const std::uint16_t serial = info.SerialNumber;
    // Builds five lines joined by CR LF. Stored years are offsets from 2000 and no part is zero
    // padded, so year 5, month 3, day 7 reads 2005/3/7.
    return QCoreApplication::translate("TWorkstation", "Serial number: ") + n(serial) +
           QStringLiteral("\r\n") +
           QCoreApplication::translate("TWorkstation", "Firmware version: ") +
           n(info.FirmwareMajor) + QStringLiteral(".") + n(info.FirmwareMinor) +
           QStringLiteral("\r\n") +
           QCoreApplication::translate("TWorkstation", "Instrument version: ") +
           n(info.InstrumentMajor) + QStringLiteral(".") + n(info.InstrumentMinor) +
           QStringLiteral("\r\n") + QCoreApplication::translate("TWorkstation", "Manufactured: ") +
           n(2000u + info.ManufacturedYear) + QStringLiteral("/") + n(info.ManufacturedMonth) +
           QStringLiteral("/") + n(info.ManufacturedDay) + QStringLiteral("\r\n") +
           QCoreApplication::translate("TWorkstation", "Firmware update: ") +
           n(2000u + info.UpdateYear) + QStringLiteral("/") + n(info.UpdateMonth) +
           QStringLiteral("/") + n(info.UpdateDay);
}
