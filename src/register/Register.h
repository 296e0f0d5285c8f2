// The laboratory register: every entered sample with its laboratory data,
// its measurement and its results, kept with every later version.
//
// TRegister is the one interface of the backends. Every operation throws
// ERegisterError on failure; an operation that fails changes nothing.
#pragma once

#include "register/RegisterEntry.h"

#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

// The schema version this program writes and reads.
inline constexpr int RegisterSchemaVersion = 1;

class ERegisterError : public std::runtime_error {
public:
    enum class TKind {
        NotFound,     // the register, or an entry in it, does not exist
        NotARegister, // the file or database is not a register, or is damaged
        NewerSchema,  // written by a newer program
        Unavailable,  // cannot be reached, or stays locked
        InvalidInput, // the request itself is wrong (e.g. no reason given)
        Database      // any other failure of the database
    };
    ERegisterError(TKind kind, const QString& message)
        : std::runtime_error(message.toUtf8().toStdString()), Kind(kind), Message(message) {}
    TKind Kind;
    QString Message;
};

class TRegister {
public:
    virtual ~TRegister() = default;
    TRegister() = default;
    TRegister(const TRegister&) = delete;
    TRegister& operator=(const TRegister&) = delete;

    // Opens the register at `location`. Without `create`, a location that
    // does not exist is refused (NotFound); with it, a new register is made
    // there. A register of an older schema is upgraded in one transaction; a
    // newer one (NewerSchema) or anything that is not a register
    // (NotARegister) is refused and left unchanged. Closes a register open
    // before.
    virtual void Open(const QString& location, bool create) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // The location given to Open.
    virtual QString Location() const = 0;
    // The schema version of the open register.
    virtual int SchemaVersion() const = 0;

    // Adds an entry with its first version and returns it as stored, with
    // its id and the next laboratory number of its year.
    virtual TRegisterEntry AddEntry(const TNewEntry& entry) = 0;
    // Adds a version to the entry and returns its number. A withdrawn entry
    // takes no new version; the version needs a reason (Why).
    virtual int AddVersion(const QString& laboratoryNumber, const TEntryVersion& version) = 0;
    // Withdraws the entry, with a reason that must not be empty. An entry is
    // withdrawn once.
    virtual void Withdraw(const QString& laboratoryNumber, const QString& reason,
                          const QString& by) = 0;

    // The entries whose latest version matches, in order of laboratory number.
    virtual std::vector<TRegisterEntry> Find(const TRegisterFilter& filter) = 0;
    // The entry with its latest version in full; none if there is no such entry.
    virtual std::optional<TRegisterEntry> EntryByNumber(const QString& laboratoryNumber) = 0;
    // Every version of the entry, oldest first, in full (NotFound without the entry).
    virtual std::vector<TEntryVersion> History(const QString& laboratoryNumber) = 0;
};
