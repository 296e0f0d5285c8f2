// What the program remembers for its user from one run to the next: the last
// serial port, the last folder for each kind of file, the choice between
// protocol and label, the laboratory that signs the protocol, and the
// recently used files (the windows' sizes and places: TWindowSettings). A
// thin layer over QSettings and the one way to the user's settings; every
// value read back is checked for its type, so a damaged or foreign entry
// reads as "nothing remembered".
#pragma once

#include "core/Laboratory.h"

#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

// How many recently used files the program remembers.
inline constexpr int MaxRecentFiles = 8;

class TUserSettings {
public:
    // The user's own settings of this program: one INI file for the program
    // and zkcli. QSettings::setPath(QSettings::IniFormat,
    // QSettings::UserScope, DIR) moves it (the tests use a temporary folder).
    TUserSettings();
    // The settings kept in the INI file `fileName` instead.
    explicit TUserSettings(const QString& fileName);
    ~TUserSettings();
    TUserSettings(const TUserSettings&) = delete;
    TUserSettings& operator=(const TUserSettings&) = delete;

    // The name of the serial port last chosen; empty when none.
    QString LastPort() const;
    void SetLastPort(const QString& port);

    // The folder last used for files of `kind` (an extension without the
    // dot, such as "vtb"); empty when none.
    QString LastFolder(const QString& kind) const;
    void SetLastFolder(const QString& kind, const QString& folder);

    // Whether the print dialog prints a label rather than the protocol.
    bool PrintLabel() const;
    void SetPrintLabel(bool label);

    // The recently used files, the latest first, at most MaxRecentFiles.
    QStringList RecentFiles() const;
    // Puts `path` (made absolute) in front of the list.
    void AddRecentFile(const QString& path);
    void RemoveRecentFile(const QString& path);

    // The laboratory kept for the protocol; empty texts when none. Address
    // lines that are empty are left out.
    TLaboratory Laboratory() const;
    // Keeps `laboratory` in place of the one kept before (blanks around the
    // texts and empty address lines left out) and writes the store at once.
    // Returns false with `error` naming the file when it could not be written.
    bool SetLaboratory(const TLaboratory& laboratory, QString& error);

    // Writes what changed to the store now (it is written at the end anyway).
    void Sync();

protected:
    // The store itself, for the settings that the windows keep besides.
    QSettings& Storage() const { return *Store; }

private:
    std::unique_ptr<QSettings> Store;
};

// `list` with `path` in front, every other entry naming the same file
// removed, cut to `max` entries. Paths are compared as absolute, cleaned
// paths (case-insensitively on Windows).
QStringList WithRecentFile(const QStringList& list, const QString& path, int max = MaxRecentFiles);
