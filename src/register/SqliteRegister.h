// The embedded register: one SQLite file, through Qt's QSQLITE driver, with
// the WAL journal and foreign keys on. Several processes and threads may use
// one file at once, each through its own TSqliteRegister (a connection
// belongs to the thread that opened it); writers take the file's write lock
// first (BEGIN IMMEDIATE) and wait for it up to BusyTimeoutMs.
#pragma once

#include "register/Register.h"

#include <QCoreApplication>
#include <QSqlDatabase>

class TSqliteRegister : public TRegister {
    Q_DECLARE_TR_FUNCTIONS(TSqliteRegister)

public:
    static constexpr int BusyTimeoutMs = 30000;

    TSqliteRegister() = default;
    ~TSqliteRegister() override;

    void Open(const QString& path, bool create) override;
    void Close() override;
    bool IsOpen() const override { return !ConnectionName.isEmpty(); }
    QString Location() const override { return Path; }
    int SchemaVersion() const override { return Version; }

    TRegisterEntry AddEntry(const TNewEntry& entry) override;
    int AddVersion(const QString& laboratoryNumber, const TEntryVersion& version) override;
    void Withdraw(const QString& laboratoryNumber, const QString& reason,
                  const QString& by) override;

    std::vector<TRegisterEntry> Find(const TRegisterFilter& filter) override;
    std::optional<TRegisterEntry> EntryByNumber(const QString& laboratoryNumber) override;
    std::vector<TEntryVersion> History(const QString& laboratoryNumber) override;

private:
    QSqlDatabase Database() const;
    void Upgrade();
    void InsertVersion(const QString& uuid, int number, const TEntryVersion& version);
    std::vector<TLineResult> LineResults(const QString& uuid, int version);

    QString ConnectionName; // empty while closed
    QString Path;
    int Version = 0;
};
