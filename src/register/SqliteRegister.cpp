/*
 * Implements the register on a SQLite file through Qt's QSQLITE driver. Open checks an existing
 * file's header, opens a uniquely named connection and reads the stored schema version; it then
 * calls Upgrade when the tables must be created or brought up to RegisterSchemaVersion. AddEntry,
 * AddVersion, Withdraw and Upgrade each run inside a TWriteTransaction, which takes the write lock
 * at once and rolls back if an exception leaves it uncommitted. Reads join entries to versions
 * through the shared column lists EntryColumns and VersionColumns and decode rows with ReadEntry
 * and ReadVersion. Source bytes and line results are fetched by separate queries, and only where a
 * full version is returned. Schema triggers refuse deleting rows, changing versions or results,
 * and any change to an entry other than its one withdrawal.
 */
#include "register/SqliteRegister.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <atomic>

namespace {

using TKind = ERegisterError::TKind;

[[noreturn]] void Fail(TKind kind, const QString& message) {
    throw ERegisterError(kind, message);
}

// Every failure leaves as ERegisterError; this wraps the driver's own error text in an error of
// kind Database.
[[noreturn]] void FailQuery(const QSqlQuery& query) {
    Fail(TKind::Database, TSqliteRegister::tr("The register cannot be written or read: %1")
                              .arg(query.lastError().text()));
}

// One step of the schema: the statements that take a register from version
// To - 1 to version To. A new register runs every step from the first.
struct TSchemaStep {
    // The version this step produces. Upgrade runs the steps in list order and skips those whose
    // To does not exceed the stored version.
    int To;
    std::vector<const char*> Statements;
};

const std::vector<TSchemaStep>& SchemaSteps() {
    // The entries_withdrawn_once trigger lets an UPDATE through only while the row is not yet
    // withdrawn and every identity column keeps its value. IS NOT compares NULLs as values, so
    // setting a column to or from NULL also counts as a change.
    static const std::vector<TSchemaStep> steps = {
        {1,
         {
             "CREATE TABLE register_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
             "CREATE TABLE entries ("
             " uuid TEXT PRIMARY KEY,"
             " laboratory_number TEXT NOT NULL UNIQUE,"
             " year INTEGER NOT NULL,"
             " sequence INTEGER NOT NULL,"
             " created_at TEXT NOT NULL,"
             " host TEXT NOT NULL,"
             " operator TEXT NOT NULL,"
             " withdrawn INTEGER NOT NULL DEFAULT 0,"
             " withdrawn_reason TEXT,"
             " withdrawn_by TEXT,"
             " withdrawn_at TEXT,"
             " UNIQUE (year, sequence))",
             "CREATE TABLE entry_versions ("
             " entry_uuid TEXT NOT NULL REFERENCES entries (uuid),"
             " version INTEGER NOT NULL,"
             " created_at TEXT NOT NULL,"
             " created_by TEXT NOT NULL,"
             " reason TEXT NOT NULL,"
             " material TEXT NOT NULL,"
             " customer TEXT NOT NULL,"
             " sampled_at TEXT,"
             " container TEXT NOT NULL,"
             " operator TEXT NOT NULL,"
             " remarks TEXT NOT NULL,"
             " source_bytes BLOB NOT NULL,"
             " source_sha256 TEXT NOT NULL,"
             " source_format TEXT NOT NULL,"
             " live_time REAL NOT NULL,"
             " real_time REAL,"
             " measurement_start TEXT,"
             " sample_id INTEGER NOT NULL,"
             " description TEXT NOT NULL,"
             " mass REAL NOT NULL,"
             " serial_number INTEGER NOT NULL,"
             " calibrations TEXT NOT NULL,"
             " peak_list TEXT NOT NULL,"
             " background_reference TEXT NOT NULL,"
             " settings TEXT NOT NULL,"
             " PRIMARY KEY (entry_uuid, version))",
             // Every result of a version, one row each; `kind` tells line
             // results from the kinds later schema versions add.
             "CREATE TABLE results ("
             " entry_uuid TEXT NOT NULL,"
             " version INTEGER NOT NULL,"
             " kind TEXT NOT NULL,"
             " idx INTEGER NOT NULL,"
             " name TEXT NOT NULL,"
             " energy REAL,"
             " activity REAL,"
             " error REAL,"
             " area REAL,"
             " code INTEGER,"
             " total_uncertainty REAL,"
             " source TEXT NOT NULL,"
             " report_text TEXT NOT NULL,"
             " data TEXT,"
             " PRIMARY KEY (entry_uuid, version, kind, idx),"
             " FOREIGN KEY (entry_uuid, version) REFERENCES entry_versions (entry_uuid, version))",
             "CREATE INDEX entries_created_at ON entries (created_at)",
             "CREATE INDEX entry_versions_material ON entry_versions (material)",
             "CREATE INDEX entry_versions_customer ON entry_versions (customer)",
             "CREATE INDEX entry_versions_serial ON entry_versions (serial_number)",
             "CREATE INDEX results_name ON results (kind, name)",
             // Nothing is overwritten or deleted; an entry changes once, when
             // it is withdrawn.
             "CREATE TRIGGER entries_never_deleted BEFORE DELETE ON entries"
             " BEGIN SELECT RAISE(ABORT, 'register entries are never deleted'); END",
             "CREATE TRIGGER entries_withdrawn_once BEFORE UPDATE ON entries"
             " WHEN OLD.withdrawn <> 0 OR NEW.uuid IS NOT OLD.uuid"
             " OR NEW.laboratory_number IS NOT OLD.laboratory_number"
             " OR NEW.year IS NOT OLD.year OR NEW.sequence IS NOT OLD.sequence"
             " OR NEW.created_at IS NOT OLD.created_at OR NEW.host IS NOT OLD.host"
             " OR NEW.operator IS NOT OLD.operator"
             " BEGIN SELECT RAISE(ABORT, 'register entries only change when withdrawn'); END",
             "CREATE TRIGGER entry_versions_never_changed BEFORE UPDATE ON entry_versions"
             " BEGIN SELECT RAISE(ABORT, 'register versions are never changed'); END",
             "CREATE TRIGGER entry_versions_never_deleted BEFORE DELETE ON entry_versions"
             " BEGIN SELECT RAISE(ABORT, 'register versions are never deleted'); END",
             "CREATE TRIGGER results_never_changed BEFORE UPDATE ON results"
             " BEGIN SELECT RAISE(ABORT, 'register results are never changed'); END",
             "CREATE TRIGGER results_never_deleted BEFORE DELETE ON results"
             " BEGIN SELECT RAISE(ABORT, 'register results are never deleted'); END",
         }},
    };
    // The list is built once, on first use. Upgrade writes RegisterSchemaVersion as the stored
    // version after running every step, so the last step's To should equal that constant.
    return steps;
}

// This text is written to results.kind for every line result and used to select them back, so both
// sides must use the same value.
const QString LineKind = QStringLiteral("line");

// A text for a NOT NULL column: never the null string.
QVariant Text(const QString& text) {
    // A null QString would bind as SQL NULL and break the NOT NULL constraint, so it is stored as
    // an empty text instead.
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

QVariant Time(const QDateTime& time) {
    // Times are stored as ISO 8601 text in UTC with milliseconds, so stored times compare as text
    // in time order. An invalid time binds as a typed SQL NULL.
    return time.isValid() ? QVariant(time.toUTC().toString(Qt::ISODateWithMs))
                          : QVariant(QMetaType(QMetaType::QString));
}

QDateTime ReadTime(const QVariant& value) {
    if (value.isNull()) {
        return {};
    }
    // A null column gives an invalid time; any other value is parsed and brought to UTC, matching
    // what Time wrote.
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs).toUTC();
}

QVariant Optional(const std::optional<double>& value) {
    // An empty optional binds as a typed NULL of type double.
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Double));
}

QDateTime NowUtc() {
    return QDateTime::currentDateTimeUtc();
}

// Reads the header of an existing file and refuses anything that is not a
// whole SQLite database, before the driver touches it.
void CheckDatabaseFile(const QString& path) {
    const QString notARegister = TSqliteRegister::tr("%1 is not a register (not a database file).")
                                     .arg(QDir::toNativeSeparators(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(TKind::Unavailable, TSqliteRegister::tr("The register %1 cannot be read: %2")
                                     .arg(path, file.errorString()));
    }
    // Reads the 100-byte SQLite header. A file shorter than that, including an empty one, is
    // refused, as is one that does not start with the 16-byte text "SQLite format 3" and its NUL.
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16))) {
        Fail(TKind::NotARegister, notARegister);
    }
    auto be32 = [&](int at) {
        quint32 v = 0;
        for (int i = 0; i < 4; ++i) {
            v = (v << 8) | static_cast<unsigned char>(header[at + i]);
        }
        return v;
    };
    // The page size is a big-endian 16-bit value at offset 16. The value 1 stands for 65536,
    // because that size does not fit in 16 bits.
    const quint32 rawPageSize =
        (static_cast<unsigned char>(header[16]) << 8) | static_cast<unsigned char>(header[17]);
    const qint64 pageSize = rawPageSize == 1 ? 65536 : rawPageSize;
    // The page count in the header holds when the two change counters agree.
    if (be32(24) == be32(92)) {
        // Offsets 24 and 92 hold the file change counter and the version-valid-for number, and
        // offset 28 holds the page count. With a page size of 4096 and 10 pages, a file below
        // 40960 bytes is refused as damaged; a page size under 512 is refused as well.
        const qint64 pages = be32(28);
        if (pageSize < 512 || file.size() < pages * pageSize) {
            Fail(TKind::NotARegister,
                 TSqliteRegister::tr(
                     "The register %1 is damaged: the file is shorter than its header states.")
                     .arg(QDir::toNativeSeparators(path)));
        }
    }
}

// Begins a write transaction that holds the file's write lock from the
// start, so concurrent writers run one after the other; rolls it back unless
// committed.
class TWriteTransaction {
public:
    // BEGIN IMMEDIATE takes the write lock at once rather than at the first write, waiting up to
    // the busy timeout set in Open. If the lock cannot be taken, the operation fails as
    // Unavailable before any statement has run.
    explicit TWriteTransaction(const QSqlDatabase& db) : Db(db) {
        QSqlQuery q(Db);
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            Fail(TKind::Unavailable,
                 TSqliteRegister::tr("The register stays locked by another program: %1")
                     .arg(q.lastError().text()));
        }
    }
    // An exception thrown between construction and Commit unwinds through here and rolls back the
    // whole operation.
    ~TWriteTransaction() {
        if (!Done) {
            QSqlQuery(Db).exec(QStringLiteral("ROLLBACK"));
        }
    }
    TWriteTransaction(const TWriteTransaction&) = delete;
    TWriteTransaction& operator=(const TWriteTransaction&) = delete;
    // Done is set only after COMMIT succeeds, so a failing commit still throws and leaves the
    // rollback to the destructor.
    void Commit() {
        QSqlQuery q(Db);
        if (!q.exec(QStringLiteral("COMMIT"))) {
            FailQuery(q);
        }
        Done = true;
    }

private:
    QSqlDatabase Db;
    bool Done = false;
};

// Forward-only queries read each row once without caching the result set. A statement that does
// not prepare throws as a Database error.
QSqlQuery Prepare(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        FailQuery(q);
    }
    return q;
}

void Exec(QSqlQuery& q) {
    if (!q.exec()) {
        FailQuery(q);
    }
}

// The stored schema version, or nothing when the register_meta table or its
// row is missing or unreadable.
std::optional<int> ReadSchemaVersion(const QSqlDatabase& db, QString& error) {
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT value FROM register_meta WHERE key = ?"))) {
        error = q.lastError().text();
        return std::nullopt;
    }
    q.addBindValue(QStringLiteral("schema_version"));
    if (!q.exec() || !q.next()) {
        error = q.lastError().text();
        return std::nullopt;
    }
    bool ok = false;
    // The version is stored as text; a value that is not a whole number, or is below 1, counts as
    // missing.
    const int version = q.value(0).toString().toInt(&ok);
    if (!ok || version < 1) {
        return std::nullopt;
    }
    return version;
}

// Tells a new, empty database, which has no register_meta table, from one that has it; Upgrade
// starts the new one from version 0.
bool HasMetaTable(const QSqlDatabase& db) {
    QSqlQuery q = Prepare(
        db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"));
    q.addBindValue(QStringLiteral("register_meta"));
    Exec(q);
    return q.next() && q.value(0).toInt() > 0;
}

const char* const VersionColumns =
    "v.version, v.created_at, v.created_by, v.reason, v.material, v.customer, v.sampled_at,"
    " v.container, v.operator, v.remarks, v.source_sha256, v.source_format, v.live_time,"
    " v.real_time, v.measurement_start, v.sample_id, v.description, v.mass, v.serial_number,"
    " v.calibrations, v.peak_list, v.background_reference, v.settings";
// The number of columns in VersionColumns. ReadVersion reads them in exactly that order, so a
// column added to one must be added to the other at the same place.
constexpr int VersionColumnCount = 23;

// Reads the columns of VersionColumns, starting at `at`.
TEntryVersion ReadVersion(const QSqlQuery& q, int at) {
    TEntryVersion v;
    int i = at;
    v.Version = q.value(i++).toInt();
    v.CreatedAt = ReadTime(q.value(i++));
    v.By = q.value(i++).toString();
    v.Why = q.value(i++).toString();
    TLaboratoryData& l = v.Laboratory;
    l.Material = q.value(i++).toString();
    l.Customer = q.value(i++).toString();
    l.SampledAt = ReadTime(q.value(i++));
    l.Container = q.value(i++).toString();
    l.Operator = q.value(i++).toString();
    l.Remarks = q.value(i++).toString();
    TMeasurementData& m = v.Measurement;
    m.SourceSha256 = q.value(i++).toString();
    m.SourceFormat = q.value(i++).toString();
    m.LiveTime = q.value(i++).toDouble();
    const QVariant realTime = q.value(i++);
    if (!realTime.isNull()) {
        m.RealTime = realTime.toDouble();
    }
    m.Start = ReadTime(q.value(i++));
    m.SampleId = q.value(i++).toLongLong();
    m.Description = q.value(i++).toString();
    m.Mass = q.value(i++).toDouble();
    m.SerialNumber = q.value(i++).toInt();
    // The three JSON columns are decoded last. A damaged one throws ERegisterError of kind
    // NotARegister, which ends the whole read.
    DecodeCalibrations(q.value(i++).toString(), v.Analysis);
    v.Analysis.PeakList = DecodePeakList(q.value(i++).toString());
    v.Analysis.BackgroundReference = q.value(i++).toString();
    DecodeSettings(q.value(i++).toString(), v.Analysis);
    return v;
}

const char* const EntryColumns = "e.uuid, e.laboratory_number, e.year, e.created_at, e.host,"
                                 " e.operator, e.withdrawn, e.withdrawn_reason, e.withdrawn_by,"
                                 " e.withdrawn_at";
// ReadEntry starts the version columns right after these ten, at index 10.
constexpr int EntryColumnCount = 10;

// Reads one row of EntrySelect: the entry's columns first, then its latest version. SourceBytes
// and Lines stay empty because neither is among the selected columns.
TRegisterEntry ReadEntry(const QSqlQuery& q) {
    TRegisterEntry e;
    e.Id = QUuid::fromString(q.value(0).toString());
    e.LaboratoryNumber = q.value(1).toString();
    e.Year = q.value(2).toInt();
    e.CreatedAt = ReadTime(q.value(3));
    e.Host = q.value(4).toString();
    e.Operator = q.value(5).toString();
    e.Withdrawn = q.value(6).toInt() != 0;
    e.WithdrawnReason = q.value(7).toString();
    e.WithdrawnBy = q.value(8).toString();
    e.WithdrawnAt = ReadTime(q.value(9));
    e.Latest = ReadVersion(q, EntryColumnCount);
    return e;
}

// The subquery picks each entry's highest version, so the join yields exactly one row per entry,
// carrying its latest version. source_bytes is not among the columns.
QString EntrySelect() {
    return QStringLiteral("SELECT %1, %2 FROM entries e JOIN entry_versions v"
                          " ON v.entry_uuid = e.uuid AND v.version ="
                          " (SELECT max(version) FROM entry_versions WHERE entry_uuid = e.uuid)")
        .arg(QLatin1String(EntryColumns), QLatin1String(VersionColumns));
}

} // namespace

// Closing here removes the named connection from Qt's connection list when the register object
// goes away.
TSqliteRegister::~TSqliteRegister() {
    Close();
}

QSqlDatabase TSqliteRegister::Database() const {
    // An empty ConnectionName is the closed state. database() is called with open set to false, so
    // a closed connection is not reopened.
    if (ConnectionName.isEmpty()) {
        Fail(TKind::Unavailable, TSqliteRegister::tr("No register is open."));
    }
    return QSqlDatabase::database(ConnectionName, false);
}

void TSqliteRegister::Close() {
    if (ConnectionName.isEmpty()) {
        return;
    }
    {
        // The handle lives in its own block so that no copy of it is alive when removeDatabase
        // runs below; Qt requires this to drop the connection.
        QSqlDatabase db = QSqlDatabase::database(ConnectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(ConnectionName);
    ConnectionName.clear();
    // Version 0 makes the next Open of a new file run every schema step.
    Version = 0;
}

void TSqliteRegister::Open(const QString& path, bool create) {
    Close();
    const QString shown = QDir::toNativeSeparators(path);
    const bool exists = QFileInfo::exists(path);
    if (!exists && !create) {
        Fail(TKind::NotFound, TSqliteRegister::tr("The register %1 does not exist.").arg(shown));
    }
    // The header check runs before the driver opens the file, so a foreign or truncated file is
    // refused before SQLite touches it.
    if (exists) {
        CheckDatabaseFile(path);
    }

    // A process-wide counter plus a random UUID gives each Open its own connection name, so
    // several registers, or reopenings of the same one, never share a Qt connection.
    static std::atomic<quint64> counter{0};
    const QString name = QStringLiteral("zk_register_%1_%2")
                             .arg(++counter)
                             .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // SQLite waits up to BusyTimeoutMs for a lock held by another program before a statement
        // reports the file as busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
        if (!db.open()) {
            const QString error = db.lastError().text();
            // The local handle is cleared before removeDatabase, for the same reason as in Close.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            Fail(TKind::Unavailable,
                 TSqliteRegister::tr("The register %1 cannot be opened: %2").arg(shown, error));
        }
    }
    // The connection name is set before the checks below so that Database() works for them, and so
    // that Close in the catch block removes the connection on any failure.
    ConnectionName = name;
    Path = path;
    try {
        QSqlDatabase db = Database();
        // Nothing below writes to an existing file before its version is known.
        if (exists) {
            QString error;
            // An existing file must already hold a readable schema version. A plain SQLite
            // database with no register_meta row is refused as NotARegister before anything is
            // written to it.
            const std::optional<int> version = ReadSchemaVersion(db, error);
            if (!version) {
                Fail(TKind::NotARegister, TSqliteRegister::tr("%1 is not a register.").arg(shown));
            }
            if (*version > RegisterSchemaVersion) {
                Fail(TKind::NewerSchema,
                     TSqliteRegister::tr(
                         "The register %1 has schema version %2; this program reads schema "
                         "version %3 and older. Use a newer program.")
                         .arg(shown)
                         .arg(*version)
                         .arg(RegisterSchemaVersion));
            }
            Version = *version;
        }
        // SQLite leaves foreign keys off unless each connection enables them. Switching to WAL
        // writes to the file, so it comes only after the version checks.
        for (const char* pragma : {"PRAGMA foreign_keys = ON", "PRAGMA journal_mode = WAL"}) {
            QSqlQuery q(db);
            if (!q.exec(QString::fromLatin1(pragma))) {
                FailQuery(q);
            }
        }
        // A new file keeps the Version 0 set by Close and so runs every step; an existing register
        // at the current version skips Upgrade.
        if (Version < RegisterSchemaVersion) {
            Upgrade();
        }
    } catch (...) {
        Close();
        throw;
    }
}

// Takes the register from its version to RegisterSchemaVersion in one
// transaction. Another program may have done it meanwhile: the version is
// read again under the write lock.
void TSqliteRegister::Upgrade() {
    QSqlDatabase db = Database();
    TWriteTransaction transaction(db);
    int from = 0;
    // A database without register_meta starts from version 0 and gets every step; a database that
    // has the table must also have a readable version row.
    if (HasMetaTable(db)) {
        QString error;
        const std::optional<int> version = ReadSchemaVersion(db, error);
        if (!version) {
            Fail(TKind::NotARegister,
                 TSqliteRegister::tr("%1 is not a register.").arg(QDir::toNativeSeparators(Path)));
        }
        from = *version;
    }
    if (from > RegisterSchemaVersion) {
        Fail(TKind::NewerSchema,
             TSqliteRegister::tr("The register %1 has schema version %2; this program reads "
                                 "schema version %3 and older. Use a newer program.")
                 .arg(QDir::toNativeSeparators(Path))
                 .arg(from)
                 .arg(RegisterSchemaVersion));
    }
    // Steps up to and including `from` are already in the file. With from = 0 and the single step
    // To = 1, that step runs and creates every table, index and trigger.
    for (const TSchemaStep& step : SchemaSteps()) {
        if (step.To <= from) {
            continue;
        }
        for (const char* statement : step.Statements) {
            QSqlQuery q(db);
            if (!q.exec(QString::fromLatin1(statement))) {
                FailQuery(q);
            }
        }
    }
    // The upsert writes the version row on a new register and replaces it on an upgraded one.
    QSqlQuery q =
        Prepare(db, QStringLiteral("INSERT INTO register_meta (key, value) VALUES (?, ?)"
                                   " ON CONFLICT (key) DO UPDATE SET value = excluded.value"));
    q.addBindValue(QStringLiteral("schema_version"));
    q.addBindValue(QString::number(RegisterSchemaVersion));
    Exec(q);
    transaction.Commit();
    // Version is updated only after the commit succeeds, so a failed upgrade leaves it at the old
    // value.
    Version = RegisterSchemaVersion;
}

// Writes one version row and its line results inside the caller's open write transaction; it
// starts none itself. AddEntry and AddVersion therefore commit or roll back the version together
// with the rest of their work.
void TSqliteRegister::InsertVersion(const QString& uuid, int number, const TEntryVersion& v) {
    QSqlDatabase db = Database();
    QSqlQuery q = Prepare(
        db,
        QStringLiteral(
            "INSERT INTO entry_versions (entry_uuid, version, created_at, created_by, reason,"
            " material, customer, sampled_at, container, operator, remarks, source_bytes,"
            " source_sha256, source_format, live_time, real_time, measurement_start,"
            " sample_id, description, mass, serial_number, calibrations, peak_list,"
            " background_reference, settings)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const TLaboratoryData& l = v.Laboratory;
    const TMeasurementData& m = v.Measurement;
    // source_bytes is NOT NULL, and a null QByteArray would bind as NULL, so a null array becomes
    // an empty one; the stored hash is then that of zero bytes.
    const QByteArray bytes = m.SourceBytes.isNull() ? QByteArray("", 0) : m.SourceBytes;
    // The bind order must follow the column list above exactly, since the placeholders are
    // positional.
    q.addBindValue(uuid);
    q.addBindValue(number);
    q.addBindValue(Time(v.CreatedAt.isValid() ? v.CreatedAt : NowUtc()));
    q.addBindValue(Text(v.By));
    q.addBindValue(Text(v.Why));
    q.addBindValue(Text(l.Material));
    q.addBindValue(Text(l.Customer));
    q.addBindValue(Time(l.SampledAt));
    q.addBindValue(Text(l.Container));
    q.addBindValue(Text(l.Operator));
    q.addBindValue(Text(l.Remarks));
    q.addBindValue(bytes);
    // The SHA-256 is always computed here from the bytes actually stored; any SourceSha256 the
    // caller set is not used.
    q.addBindValue(
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    q.addBindValue(Text(m.SourceFormat));
    q.addBindValue(m.LiveTime);
    q.addBindValue(Optional(m.RealTime));
    q.addBindValue(Time(m.Start));
    q.addBindValue(m.SampleId);
    q.addBindValue(Text(m.Description));
    q.addBindValue(m.Mass);
    q.addBindValue(m.SerialNumber);
    q.addBindValue(EncodeCalibrations(v.Analysis));
    q.addBindValue(EncodePeakList(v.Analysis.PeakList));
    q.addBindValue(Text(v.Analysis.BackgroundReference));
    q.addBindValue(EncodeSettings(v.Analysis));
    Exec(q);

    // Each line becomes one row of kind "line", keyed by its Index. Two lines with the same Index
    // violate the primary key: the insert throws and the caller's transaction rolls back.
    QSqlQuery r = Prepare(
        db, QStringLiteral("INSERT INTO results (entry_uuid, version, kind, idx, name, energy,"
                           " activity, error, area, code, total_uncertainty, source, report_text)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const TLineResult& line : v.Lines) {
        r.addBindValue(uuid);
        r.addBindValue(number);
        r.addBindValue(LineKind);
        r.addBindValue(line.Index);
        r.addBindValue(Text(line.Name));
        r.addBindValue(line.Energy);
        r.addBindValue(line.Activity);
        r.addBindValue(line.Error);
        r.addBindValue(line.Area);
        // A missing evaluation code binds as a typed integer NULL.
        r.addBindValue(line.Code ? QVariant(*line.Code) : QVariant(QMetaType(QMetaType::Int)));
        r.addBindValue(Optional(line.TotalUncertainty));
        r.addBindValue(Text(line.Source));
        r.addBindValue(Text(line.ReportText));
        Exec(r);
    }
}

TRegisterEntry TSqliteRegister::AddEntry(const TNewEntry& entry) {
    QSqlDatabase db = Database();
    // The creation time is brought to UTC before the year is taken. The number's year is therefore
    // the UTC year, which can differ from the local year in the hours around midnight at the turn
    // of a year.
    const QDateTime createdAt = (entry.CreatedAt.isValid() ? entry.CreatedAt : NowUtc()).toUTC();
    const QUuid id = entry.Id.isNull() ? QUuid::createUuid() : entry.Id;
    const QString uuid = id.toString(QUuid::WithoutBraces);
    const int year = createdAt.date().year();

    TWriteTransaction transaction(db);
    // The next sequence is read inside the write transaction, so no other writer can take the same
    // number in between. A year without entries gives coalesce(NULL, 0) + 1 = 1, and a year whose
    // highest sequence is 41 gives 42.
    QSqlQuery next = Prepare(
        db, QStringLiteral("SELECT coalesce(max(sequence), 0) + 1 FROM entries WHERE year = ?"));
    next.addBindValue(year);
    Exec(next);
    const int sequence = next.next() ? next.value(0).toInt() : 1;
    // finish() releases the SELECT before the inserts run on the same connection.
    next.finish();
    const QString number = FormatLaboratoryNumber(year, sequence);

    QSqlQuery q = Prepare(db, QStringLiteral("INSERT INTO entries (uuid, laboratory_number, year,"
                                             " sequence, created_at, host, operator)"
                                             " VALUES (?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(uuid);
    q.addBindValue(number);
    q.addBindValue(year);
    q.addBindValue(sequence);
    q.addBindValue(Time(createdAt));
    q.addBindValue(Text(entry.Host));
    q.addBindValue(Text(entry.Operator));
    Exec(q);
    // A first version without its own time takes the entry's creation time. Its Why is not checked
    // here, unlike in AddVersion.
    TEntryVersion first = entry.First;
    if (!first.CreatedAt.isValid()) {
        first.CreatedAt = createdAt;
    }
    InsertVersion(uuid, 1, first);
    transaction.Commit();

    // The entry is read back after the commit, so the caller gets the values exactly as stored,
    // including the filled-in id and times.
    std::optional<TRegisterEntry> stored = EntryByNumber(number);
    if (!stored) {
        Fail(TKind::Database, TSqliteRegister::tr("The entry %1 was not stored.").arg(number));
    }
    return *stored;
}

int TSqliteRegister::AddVersion(const QString& laboratoryNumber, const TEntryVersion& version) {
    // A reason made only of whitespace counts as none; this check runs before the register is
    // touched.
    if (version.Why.trimmed().isEmpty()) {
        Fail(TKind::InvalidInput, TSqliteRegister::tr("A new version of an entry needs a reason."));
    }
    QSqlDatabase db = Database();
    TWriteTransaction transaction(db);
    // Returns one row per entry: its uuid, its withdrawn flag and its highest version. The new
    // version is that plus one, e.g. 3 after versions 1 and 2.
    QSqlQuery q = Prepare(db, QStringLiteral("SELECT e.uuid, e.withdrawn, max(v.version)"
                                             " FROM entries e JOIN entry_versions v"
                                             " ON v.entry_uuid = e.uuid"
                                             " WHERE e.laboratory_number = ? GROUP BY e.uuid"));
    q.addBindValue(laboratoryNumber);
    Exec(q);
    if (!q.next()) {
        Fail(TKind::NotFound,
             TSqliteRegister::tr("The register holds no entry %1.").arg(laboratoryNumber));
    }
    const QString uuid = q.value(0).toString();
    const bool withdrawn = q.value(1).toInt() != 0;
    const int number = q.value(2).toInt() + 1;
    q.finish();
    // The withdrawn check runs after the query is finished; a throw here ends the transaction
    // through its destructor.
    if (withdrawn) {
        Fail(TKind::InvalidInput,
             TSqliteRegister::tr("The entry %1 is withdrawn and takes no new version.")
                 .arg(laboratoryNumber));
    }
    InsertVersion(uuid, number, version);
    transaction.Commit();
    return number;
}

void TSqliteRegister::Withdraw(const QString& laboratoryNumber, const QString& reason,
                               const QString& by) {
    if (reason.trimmed().isEmpty()) {
        Fail(TKind::InvalidInput, TSqliteRegister::tr("Withdrawing an entry needs a reason."));
    }
    QSqlDatabase db = Database();
    TWriteTransaction transaction(db);
    QSqlQuery find =
        Prepare(db, QStringLiteral("SELECT withdrawn FROM entries WHERE laboratory_number = ?"));
    find.addBindValue(laboratoryNumber);
    Exec(find);
    if (!find.next()) {
        Fail(TKind::NotFound,
             TSqliteRegister::tr("The register holds no entry %1.").arg(laboratoryNumber));
    }
    if (find.value(0).toInt() != 0) {
        Fail(TKind::InvalidInput,
             TSqliteRegister::tr("The entry %1 is withdrawn already.").arg(laboratoryNumber));
    }
    find.finish();
    // The withdrawn = 0 condition and the entries_withdrawn_once trigger both keep a second
    // withdrawal from changing the row. The trigger also lets only the withdrawal columns change.
    QSqlQuery q =
        Prepare(db, QStringLiteral("UPDATE entries SET withdrawn = 1, withdrawn_reason = ?,"
                                   " withdrawn_by = ?, withdrawn_at = ?"
                                   " WHERE laboratory_number = ? AND withdrawn = 0"));
    q.addBindValue(reason);
    q.addBindValue(Text(by));
    q.addBindValue(Time(NowUtc()));
    q.addBindValue(laboratoryNumber);
    Exec(q);
    transaction.Commit();
}

std::vector<TRegisterEntry> TSqliteRegister::Find(const TRegisterFilter& f) {
    // "WHERE 1 = 1" lets each filter below add its condition as " AND …" without tracking whether
    // it comes first.
    QString sql = EntrySelect() + QStringLiteral(" WHERE 1 = 1");
    QVariantList values;
    if (!f.Text.isEmpty()) {
        // Each field gets its own placeholder, so the text is bound ten times, in placeholder
        // order. SQLite's lower() folds only ASCII letters, so "abc" finds "xABCy" but does not
        // match a non-ASCII letter in another case.
        static const char* const fields[] = {
            "e.laboratory_number", "e.host",     "e.operator", "v.material",    "v.customer",
            "v.container",         "v.operator", "v.remarks",  "v.description", "v.source_format"};
        QStringList any;
        for (const char* field : fields) {
            any << QStringLiteral("instr(lower(%1), lower(?)) > 0").arg(QLatin1String(field));
            values << f.Text;
        }
        sql += QStringLiteral(" AND (%1)").arg(any.join(QStringLiteral(" OR ")));
    }
    if (!f.LaboratoryNumber.isEmpty()) {
        sql += QStringLiteral(" AND e.laboratory_number = ?");
        values << f.LaboratoryNumber;
    }
    if (f.From) {
        sql += QStringLiteral(" AND e.created_at >= ?");
        // From and To bound the UTC creation time as text. To = day D becomes "created_at < start
        // of day D + 1", so every entry of day D is included, whatever its time.
        values << Time(QDateTime(*f.From, QTime(0, 0), Qt::UTC));
    }
    if (f.To) {
        sql += QStringLiteral(" AND e.created_at < ?");
        values << Time(QDateTime(f.To->addDays(1), QTime(0, 0), Qt::UTC));
    }
    if (!f.Material.isEmpty()) {
        sql += QStringLiteral(" AND v.material = ?");
        values << f.Material;
    }
    if (!f.Customer.isEmpty()) {
        sql += QStringLiteral(" AND instr(lower(v.customer), lower(?)) > 0");
        values << f.Customer;
    }
    if (f.SerialNumber) {
        sql += QStringLiteral(" AND v.serial_number = ?");
        values << *f.SerialNumber;
    }
    if (!f.IncludeWithdrawn) {
        sql += QStringLiteral(" AND e.withdrawn = 0");
    }
    // Sorting by year and sequence rather than by the number text keeps "2026-9999" before
    // "2026-10000", which a text sort would reverse.
    sql += QStringLiteral(" ORDER BY e.year, e.sequence");

    // Values are bound in the order their placeholders were appended above.
    QSqlQuery q = Prepare(Database(), sql);
    for (const QVariant& value : values) {
        q.addBindValue(value);
    }
    Exec(q);
    std::vector<TRegisterEntry> entries;
    // Each entry comes back with its latest version, but without SourceBytes and Lines, because
    // EntrySelect leaves them out.
    while (q.next()) {
        entries.push_back(ReadEntry(q));
    }
    return entries;
}

// Reads only rows of kind "line", ordered by their peak-list index; NULLs in code and
// total_uncertainty become empty optionals.
std::vector<TLineResult> TSqliteRegister::LineResults(const QString& uuid, int version) {
    QSqlQuery q =
        Prepare(Database(), QStringLiteral("SELECT idx, name, energy, activity, error, area, code,"
                                           " total_uncertainty, source, report_text FROM results"
                                           " WHERE entry_uuid = ? AND version = ? AND kind = ?"
                                           " ORDER BY idx"));
    q.addBindValue(uuid);
    q.addBindValue(version);
    q.addBindValue(LineKind);
    Exec(q);
    std::vector<TLineResult> lines;
    while (q.next()) {
        TLineResult l;
        l.Index = q.value(0).toInt();
        l.Name = q.value(1).toString();
        l.Energy = q.value(2).toDouble();
        l.Activity = q.value(3).toDouble();
        l.Error = q.value(4).toDouble();
        l.Area = q.value(5).toDouble();
        if (!q.value(6).isNull()) {
            l.Code = q.value(6).toInt();
        }
        if (!q.value(7).isNull()) {
            l.TotalUncertainty = q.value(7).toDouble();
        }
        l.Source = q.value(8).toString();
        l.ReportText = q.value(9).toString();
        lines.push_back(l);
    }
    return lines;
}

namespace {

// A version that is not found gives an empty array rather than an error.
QByteArray SourceBytes(const QSqlDatabase& db, const QString& uuid, int version) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral(
            "SELECT source_bytes FROM entry_versions WHERE entry_uuid = ? AND version = ?"))) {
        FailQuery(q);
    }
    q.addBindValue(uuid);
    q.addBindValue(version);
    Exec(q);
    return q.next() ? q.value(0).toByteArray() : QByteArray();
}

} // namespace

// An unknown number gives no entry here instead of throwing NotFound, unlike History.
std::optional<TRegisterEntry> TSqliteRegister::EntryByNumber(const QString& laboratoryNumber) {
    QSqlQuery q =
        Prepare(Database(), EntrySelect() + QStringLiteral(" WHERE e.laboratory_number = ?"));
    q.addBindValue(laboratoryNumber);
    Exec(q);
    if (!q.next()) {
        return std::nullopt;
    }
    TRegisterEntry entry = ReadEntry(q);
    // The main query is finished before the follow-up queries for the latest version's bytes and
    // line results.
    q.finish();
    const QString uuid = entry.Id.toString(QUuid::WithoutBraces);
    entry.Latest.Measurement.SourceBytes = SourceBytes(Database(), uuid, entry.Latest.Version);
    entry.Latest.Lines = LineResults(uuid, entry.Latest.Version);
    return entry;
}

// Reads all version rows first and only then their bytes and line results, one pair of queries per
// version. An empty result means there is no entry with that number, since AddEntry stores each
// entry together with its version 1.
std::vector<TEntryVersion> TSqliteRegister::History(const QString& laboratoryNumber) {
    QSqlQuery q =
        Prepare(Database(), QStringLiteral("SELECT e.uuid, %1 FROM entries e"
                                           " JOIN entry_versions v ON v.entry_uuid = e.uuid"
                                           " WHERE e.laboratory_number = ?"
                                           " ORDER BY v.version")
                                .arg(QLatin1String(VersionColumns)));
    q.addBindValue(laboratoryNumber);
    Exec(q);
    QString uuid;
    std::vector<TEntryVersion> versions;
    while (q.next()) {
        uuid = q.value(0).toString();
        // Column 0 is the entry's uuid, so the version columns start at 1.
        versions.push_back(ReadVersion(q, 1));
    }
    q.finish();
    if (versions.empty()) {
        Fail(TKind::NotFound,
             TSqliteRegister::tr("The register holds no entry %1.").arg(laboratoryNumber));
    }
    for (TEntryVersion& v : versions) {
        v.Measurement.SourceBytes = SourceBytes(Database(), uuid, v.Version);
        v.Lines = LineResults(uuid, v.Version);
    }
    return versions;
}
