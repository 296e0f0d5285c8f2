/*
 * Exercises the SQLite register through its public calls: adding entries and versions, withdrawal,
 * history, lookup and find filters, reopening, and refusal of files that are not usable registers.
 * Fixtures open a fresh register in a temporary directory, while the find tests share one register
 * built once for the whole suite. Refused calls are checked through ERegisterError's kind and
 * message, and refused opens must leave the file byte-for-byte unchanged. Raw SQLite connections
 * look past the interface to check the journal mode and that stored rows reject UPDATE and DELETE.
 */
#include "RegisterFixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <ostream>

namespace {

// Converts for gtest failure messages, which print std::string.
std::string Str(const QString& s) {
    return s.toStdString();
}

// Expects `call` to throw ERegisterError of `kind` whose message holds each
// of `parts`.
template <typename F>
void ExpectRefused(F call, ERegisterError::TKind kind, std::initializer_list<QString> parts) {
    // A call that returns normally is a failure; an exception of another type is not caught here
    // and ends the test.
    try {
        call();
        ADD_FAILURE() << "not refused";
    } catch (const ERegisterError& e) {
        EXPECT_EQ(int(e.Kind), int(kind)) << Str(e.Message);
        for (const QString& part : parts) {
            EXPECT_TRUE(e.Message.contains(part)) << Str(e.Message) << " lacks " << Str(part);
        }
    }
}

// If the file cannot be opened the expectation fails but the test goes on, and readAll yields an
// empty array.
QByteArray FileBytes(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Path is initialised from Dir, so Dir must stay declared before it; each test gets its own
// directory and a newly created register.
class RegisterTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString Path = Dir.filePath(QStringLiteral("register.db"));
    TSqliteRegister Register;
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        Register.Open(Path, true);
    }
};

TEST_F(RegisterTest, EntryVersionsAndWithdrawalRoundTrip) {
    EXPECT_EQ(Register.SchemaVersion(), RegisterSchemaVersion);
    const TEntryVersion first = FullVersion(QStringLiteral("first"));
    // The last millisecond of 2025, so one second later lies in 2026, which shows that the year is
    // taken from CreatedAt.
    const QDateTime made(QDate(2025, 12, 31), QTime(23, 59, 59, 999), Qt::UTC);
    const TRegisterEntry added = Register.AddEntry(NewEntry(first, QStringLiteral("ws1"), made));
    EXPECT_EQ(added.LaboratoryNumber, QStringLiteral("2025-0001"));
    EXPECT_EQ(added.Year, 2025);
    EXPECT_EQ(added.CreatedAt, made);
    EXPECT_EQ(added.Host, QStringLiteral("ws1"));
    EXPECT_FALSE(added.Id.isNull());
    EXPECT_EQ(added.Latest.Version, 1);
    ExpectSameVersion(first, added.Latest);

    // Numbers count per year; a new year starts again at 1.
    EXPECT_EQ(Register.AddEntry(NewEntry(first, {}, made)).LaboratoryNumber,
              QStringLiteral("2025-0002"));
    // made plus one second is 2026-01-01 00:00:00.999 UTC, so numbering restarts at 0001 for the
    // new year.
    EXPECT_EQ(Register.AddEntry(NewEntry(first, {}, made.addSecs(1))).LaboratoryNumber,
              QStringLiteral("2026-0001"));

    TEntryVersion second = FullVersion(QStringLiteral("second"));
    // Dropping a line makes the second version differ in its lines, proving each version keeps its
    // own.
    second.Lines.pop_back();
    // AddVersion returns the new version number, counting from 1 for the first.
    EXPECT_EQ(Register.AddVersion(QStringLiteral("2025-0001"), second), 2);

    const std::vector<TEntryVersion> history = Register.History(QStringLiteral("2025-0001"));
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].Version, 1);
    EXPECT_EQ(history[1].Version, 2);
    ExpectSameVersion(first, history[0]);
    ExpectSameVersion(second, history[1]);
    EXPECT_LE(history[0].CreatedAt, history[1].CreatedAt);

    // Find and the lookup by number show the latest version.
    TRegisterFilter filter;
    filter.LaboratoryNumber = QStringLiteral("2025-0001");
    const std::vector<TRegisterEntry> found = Register.Find(filter);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Id, added.Id);
    // Find's Latest is compared without bytes and lines, while EntryByNumber below is compared in
    // full.
    ExpectSameVersion(second, found[0].Latest, false);
    ExpectSameVersion(second, Register.EntryByNumber(QStringLiteral("2025-0001"))->Latest);

    Register.Withdraw(QStringLiteral("2025-0001"), QStringLiteral("wrong sample"),
                      QStringLiteral("M. Muster"));
    const TRegisterEntry withdrawn = *Register.EntryByNumber(QStringLiteral("2025-0001"));
    EXPECT_TRUE(withdrawn.Withdrawn);
    EXPECT_EQ(withdrawn.WithdrawnReason, QStringLiteral("wrong sample"));
    EXPECT_EQ(withdrawn.WithdrawnBy, QStringLiteral("M. Muster"));
    EXPECT_TRUE(withdrawn.WithdrawnAt.isValid());
    // Withdrawal keeps all versions, and the default filter still finds withdrawn entries.
    EXPECT_EQ(Register.History(QStringLiteral("2025-0001")).size(), 2u);
    EXPECT_EQ(Register.Find(filter).size(), 1u);
    filter.IncludeWithdrawn = false;
    EXPECT_TRUE(Register.Find(filter).empty());

    using K = ERegisterError::TKind;
    const QString n1 = QStringLiteral("2025-0001");
    // A withdrawn entry refuses a second withdrawal and a new version, naming its number; a blank
    // reason and an empty Why are refused too.
    ExpectRefused([&] { Register.Withdraw(n1, QStringLiteral("again"), {}); }, K::InvalidInput,
                  {n1});
    ExpectRefused([&] { Register.AddVersion(n1, second); }, K::InvalidInput, {n1});
    ExpectRefused([&] { Register.Withdraw(QStringLiteral("2025-0002"), QStringLiteral(" "), {}); },
                  K::InvalidInput, {});
    TEntryVersion noReason = second;
    noReason.Why.clear();
    ExpectRefused([&] { Register.AddVersion(QStringLiteral("2025-0002"), noReason); },
                  K::InvalidInput, {});
    // Unknown numbers throw NotFound from History and AddVersion, but EntryByNumber returns an
    // empty result instead.
    ExpectRefused([&] { Register.History(QStringLiteral("2025-0099")); }, K::NotFound,
                  {QStringLiteral("2025-0099")});
    ExpectRefused([&] { Register.AddVersion(QStringLiteral("2025-0099"), second); }, K::NotFound,
                  {QStringLiteral("2025-0099")});
    EXPECT_FALSE(Register.EntryByNumber(QStringLiteral("2025-0099")));

    // Everything survives closing and opening again without `create`.
    Register.Close();
    Register.Open(Path, false);
    ExpectSameVersion(first, Register.History(n1)[0]);
    EXPECT_TRUE(Register.EntryByNumber(n1)->Withdrawn);
}

// WAL journal mode and append-only tables are checked through a raw connection after the register
// is closed.
TEST_F(RegisterTest, FileIsJournalledAheadAndItsRowsCannotBeChangedOrDeleted) {
    Register.AddEntry(NewEntry(FullVersion(QStringLiteral("a"))));
    Register.Close();
    WithRawConnection(Path, [](QSqlDatabase& db) {
        QSqlQuery mode(db);
        ASSERT_TRUE(mode.exec(QStringLiteral("PRAGMA journal_mode")) && mode.next());
        EXPECT_EQ(mode.value(0).toString(), QStringLiteral("wal"));
        mode.finish();
        // Each UPDATE and DELETE, on versions, results and entries alike, must be rejected by the
        // database itself.
        for (const char* sql :
             {"UPDATE entry_versions SET customer = 'b'", "DELETE FROM entry_versions",
              "UPDATE results SET activity = 0", "DELETE FROM results", "DELETE FROM entries",
              "UPDATE entries SET host = 'other'"}) {
            QSqlQuery q(db);
            EXPECT_FALSE(q.exec(QString::fromLatin1(sql))) << sql;
        }
    });
}

// Opening a missing path without create throws NotFound naming the file and creates nothing; with
// create the file appears, and it then reopens without create at the current schema version.
TEST(RegisterOpen, MissingPathIsRefusedUnlessCreateIsGiven) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mistyped.db"));
    TSqliteRegister reg;
    ExpectRefused([&] { reg.Open(path, false); }, ERegisterError::TKind::NotFound,
                  {QStringLiteral("mistyped.db")});
    EXPECT_FALSE(reg.IsOpen());
    EXPECT_FALSE(QFile::exists(path));
    reg.Open(path, true);
    EXPECT_TRUE(reg.IsOpen());
    EXPECT_TRUE(QFile::exists(path));
    reg.Close();
    reg.Open(path, false);
    EXPECT_EQ(reg.SchemaVersion(), RegisterSchemaVersion);
}

// One kind of unusable file: Make writes it, and Kind and MessageParts give the expected error.
struct RefusalCase {
    const char* Name;
    // Writes the file to be opened.
    std::function<void(const QString& path)> Make;
    ERegisterError::TKind Kind;
    std::vector<const char*> MessageParts;
};

// gtest uses this to print a case by its name instead of its bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.Name;
}

// A register with a few entries, closed, its journal merged into the file.
void MakeRegister(const QString& path) {
    // Twenty entries with 200-character texts; reg is closed by its destructor when the function
    // returns.
    TSqliteRegister reg;
    reg.Open(path, true);
    for (int i = 0; i < 20; ++i) {
        reg.AddEntry(NewEntry(FullVersion(QString(200, QLatin1Char('r')))));
    }
}

class RegisterRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// Each file is tried with and without create: neither may open it, the message must name the file
// and carry the case's parts, and the file's bytes must be unchanged afterwards, so create never
// overwrites an existing file.
TEST_P(RegisterRefusalTest, IsRefusedAndTheFileLeftUnchanged) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("register.db"));
    GetParam().Make(path);
    const QByteArray before = FileBytes(path);
    std::vector<QString> parts;
    for (const char* p : GetParam().MessageParts) {
        parts.push_back(QString::fromUtf8(p));
    }
    for (const bool create : {false, true}) {
        TSqliteRegister reg;
        try {
            reg.Open(path, create);
            ADD_FAILURE() << "opened";
        } catch (const ERegisterError& e) {
            EXPECT_EQ(int(e.Kind), int(GetParam().Kind)) << Str(e.Message);
            EXPECT_TRUE(e.Message.contains(QStringLiteral("register.db"))) << Str(e.Message);
            for (const QString& part : parts) {
                EXPECT_TRUE(e.Message.contains(part)) << Str(e.Message) << " lacks " << Str(part);
            }
        }
        EXPECT_FALSE(reg.IsOpen());
    }
    EXPECT_EQ(FileBytes(path), before);
}

// RandomBytes fills 8192 bytes from a fixed formula, the same each run. An empty file is refused
// even with create rather than taken as new. Halving a real register or cutting it to 100 bytes
// reports damage, and an SQLite file without the meta table is not a register. A schema_version
// raised to 7 gives NewerSchema naming both 7 and the supported 1. Test names come from Name.
INSTANTIATE_TEST_SUITE_P(
    Files, RegisterRefusalTest,
    ::testing::Values(RefusalCase{.Name = "RandomBytes",
                                  .Make =
                                      [](const QString& path) {
                                          QByteArray bytes;
                                          for (int i = 0; i < 8192; ++i) {
                                              bytes.append(char((i * 7919 + 13) % 256));
                                          }
                                          WriteBytes(path, bytes);
                                      },
                                  .Kind = ERegisterError::TKind::NotARegister,
                                  .MessageParts = {"not a register"}},
                      RefusalCase{.Name = "EmptyFile",
                                  .Make = [](const QString& path) { WriteBytes(path, {}); },
                                  .Kind = ERegisterError::TKind::NotARegister,
                                  .MessageParts = {"not a register"}},
                      RefusalCase{.Name = "TruncatedRegister",
                                  .Make =
                                      [](const QString& path) {
                                          MakeRegister(path);
                                          QFile f(path);
                                          ASSERT_TRUE(f.resize(f.size() / 2));
                                      },
                                  .Kind = ERegisterError::TKind::NotARegister,
                                  .MessageParts = {"damaged"}},
                      RefusalCase{.Name = "HeaderOnly",
                                  .Make =
                                      [](const QString& path) {
                                          MakeRegister(path);
                                          QFile f(path);
                                          ASSERT_TRUE(f.resize(100));
                                      },
                                  .Kind = ERegisterError::TKind::NotARegister,
                                  .MessageParts = {"damaged"}},
                      RefusalCase{.Name = "DatabaseWithoutMetaTable",
                                  .Make =
                                      [](const QString& path) {
                                          WithRawConnection(path, [](QSqlDatabase& db) {
                                              ExecRaw(db, QStringLiteral(
                                                              "CREATE TABLE entries (uuid TEXT)"));
                                          });
                                      },
                                  .Kind = ERegisterError::TKind::NotARegister,
                                  .MessageParts = {"not a register"}},
                      RefusalCase{.Name = "NewerSchema",
                                  .Make =
                                      [](const QString& path) {
                                          MakeRegister(path);
                                          WithRawConnection(path, [](QSqlDatabase& db) {
                                              ExecRaw(db, QStringLiteral(
                                                              "UPDATE register_meta SET value = '7'"
                                                              " WHERE key = 'schema_version'"));
                                          });
                                      },
                                  .Kind = ERegisterError::TKind::NewerSchema,
                                  .MessageParts = {"schema version 7", "schema version 1"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// A filter and the laboratory numbers Find must return for it, in order.
struct FilterCase {
    const char* Name;
    TRegisterFilter Filter;
    std::vector<const char*> Numbers;
};

void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.Name;
}

// Four entries: 2026-0001 soil/Acme/SN 11 on 2026-01-10, 2026-0002
// water/Beta Lab/SN 22 on 2026-02-20, 2026-0003 soil/beta lab/SN 22 on
// 2026-03-30 (first entered as water), 2026-0004 grass/Acme/SN 11 on
// 2026-03-31, withdrawn.
class RegisterFindTest : public ::testing::TestWithParam<FilterCase> {
protected:
    // Built once for all filter cases; the static pointers are freed in TearDownTestSuite.
    static void SetUpTestSuite() {
        Dir = new QTemporaryDir;
        Register = new TSqliteRegister;
        Register->Open(Dir->filePath(QStringLiteral("find.db")), true);
        // Laboratory and measurement texts come from FullVersion with empty text, so only the
        // fields set here differ between entries; each entry is made at noon UTC on its day.
        auto add = [](const char* material, const char* customer, int serial, QDate day,
                      const char* remark) {
            TEntryVersion v = FullVersion(QString(), serial);
            v.Laboratory.Material = QString::fromUtf8(material);
            v.Laboratory.Customer = QString::fromUtf8(customer);
            v.Laboratory.Remarks = QString::fromUtf8(remark);
            return Register
                ->AddEntry(NewEntry(v, QStringLiteral("ws"), QDateTime(day, QTime(12, 0), Qt::UTC)))
                .LaboratoryNumber;
        };
        add("soil", "Acme", 11, QDate(2026, 1, 10), "near the Fence");
        add("water", "Beta Lab", 22, QDate(2026, 2, 20), "");
        // The third entry's first version is water and the corrected second version says soil, so
        // material filters must look only at the latest version.
        const QString third = add("water", "beta lab", 22, QDate(2026, 3, 30), "");
        TEntryVersion corrected = FullVersion(QStringLiteral("fix"), 22);
        corrected.Laboratory.Material = QStringLiteral("soil");
        corrected.Laboratory.Customer = QStringLiteral("beta lab");
        corrected.Laboratory.Remarks.clear();
        Register->AddVersion(third, corrected);
        const QString fourth = add("grass", "Acme", 11, QDate(2026, 3, 31), "");
        // Withdrawn entries stay in Find unless IncludeWithdrawn is false.
        Register->Withdraw(fourth, QStringLiteral("duplicate"), {});
    }
    static void TearDownTestSuite() {
        delete Register;
        delete Dir;
    }
    static inline QTemporaryDir* Dir = nullptr;
    static inline TSqliteRegister* Register = nullptr;
};

// Results are compared in order, so Find must return entries in ascending number order.
TEST_P(RegisterFindTest, FindsTheEntriesWhoseLatestVersionMatches) {
    std::vector<std::string> numbers;
    for (const TRegisterEntry& e : Register->Find(GetParam().Filter)) {
        numbers.push_back(Str(e.LaboratoryNumber));
    }
    EXPECT_EQ(numbers,
              std::vector<std::string>(GetParam().Numbers.begin(), GetParam().Numbers.end()));
}

// Text matches remarks ignoring case and also the number itself, and a percent sign matches
// nothing rather than acting as a wildcard. The date range includes both end days. Material must
// match exactly, Customer matches a part ignoring case, and SerialNumber picks the detector
// serial. In a combined filter every condition must hold: only 2026-0003 is from March on, soil,
// beta and serial 22.
INSTANTIATE_TEST_SUITE_P(
    Filters, RegisterFindTest,
    ::testing::Values(
        FilterCase{"All", {}, {"2026-0001", "2026-0002", "2026-0003", "2026-0004"}},
        FilterCase{"WithoutWithdrawn",
                   {.IncludeWithdrawn = false},
                   {"2026-0001", "2026-0002", "2026-0003"}},
        FilterCase{"TextIgnoresCase", {.Text = QStringLiteral("fence")}, {"2026-0001"}},
        FilterCase{"TextInNumber", {.Text = QStringLiteral("-0002")}, {"2026-0002"}},
        FilterCase{"TextMatchesNothing", {.Text = QStringLiteral("%")}, {}},
        FilterCase{
            "LaboratoryNumber", {.LaboratoryNumber = QStringLiteral("2026-0003")}, {"2026-0003"}},
        FilterCase{"DateRangeIncludesBothDays",
                   {.From = QDate(2026, 2, 20), .To = QDate(2026, 3, 30)},
                   {"2026-0002", "2026-0003"}},
        FilterCase{"FromOnly", {.From = QDate(2026, 3, 31)}, {"2026-0004"}},
        FilterCase{"MaterialOfLatestVersion",
                   {.Material = QStringLiteral("soil")},
                   {"2026-0001", "2026-0003"}},
        FilterCase{"MaterialIsExact", {.Material = QStringLiteral("soi")}, {}},
        FilterCase{"CustomerPartIgnoringCase",
                   {.Customer = QStringLiteral("BETA")},
                   {"2026-0002", "2026-0003"}},
        FilterCase{"DetectorSerial", {.SerialNumber = 11}, {"2026-0001", "2026-0004"}},
        FilterCase{"Combined",
                   {.From = QDate(2026, 3, 1),
                    .Material = QStringLiteral("soil"),
                    .Customer = QStringLiteral("beta"),
                    .SerialNumber = 22},
                   {"2026-0003"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// A text that is hard to store or match literally.
struct BadTextCase {
    const char* Name;
    QString Text;
};

void PrintTo(const BadTextCase& c, std::ostream* os) {
    *os << c.Name;
}

class RegisterBadTextTest : public ::testing::TestWithParam<BadTextCase> {};

// A second, unrelated entry ensures the filters below must single out one entry rather than match
// all.
TEST_P(RegisterBadTextTest, EveryTextFieldIsStoredAndFoundVerbatim) {
    QTemporaryDir dir;
    TSqliteRegister reg;
    reg.Open(dir.filePath(QStringLiteral("bad.db")), true);
    const QString text = GetParam().Text;
    reg.AddEntry(NewEntry(FullVersion(QStringLiteral("other"))));
    const TEntryVersion v = FullVersion(text);
    const TRegisterEntry added = reg.AddEntry(NewEntry(v, text));
    EXPECT_EQ(added.Host, text);
    EXPECT_EQ(added.Operator, text);
    ExpectSameVersion(v, added.Latest);
    TEntryVersion second = FullVersion(text);
    // The second version differs in Remarks, which double the text, so the history must keep both.
    second.Laboratory.Remarks = text + text;
    reg.AddVersion(added.LaboratoryNumber, second);
    reg.Withdraw(added.LaboratoryNumber, text, text);

    const std::vector<TEntryVersion> history = reg.History(added.LaboratoryNumber);
    ASSERT_EQ(history.size(), 2u);
    ExpectSameVersion(v, history[0]);
    ExpectSameVersion(second, history[1]);

    // Both free text and exact material plus partial customer must find the entry, with its
    // withdrawal reason and author intact.
    for (const TRegisterFilter& filter :
         {TRegisterFilter{.Text = text}, TRegisterFilter{.Material = text, .Customer = text}}) {
        const std::vector<TRegisterEntry> found = reg.Find(filter);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].LaboratoryNumber, added.LaboratoryNumber);
        EXPECT_EQ(found[0].WithdrawnReason, text);
        EXPECT_EQ(found[0].WithdrawnBy, text);
        ExpectSameVersion(second, found[0].Latest, false);
    }
    // The tables are all still there.
    EXPECT_EQ(reg.Find({}).size(), 2u);
}

// Nul passes length 12 so the string keeps its embedded zero and the five characters after it;
// TenKilobytes is 10240 characters plus three, doubled to 20486 in the second version's remarks.
INSTANTIATE_TEST_SUITE_P(
    Texts, RegisterBadTextTest,
    ::testing::Values(
        BadTextCase{"Quotes", QStringLiteral("O'Brien \"double\" `back`")},
        BadTextCase{"Semicolon", QStringLiteral("a; b;")},
        BadTextCase{"Injection", QStringLiteral("'); DROP TABLE entries; --")},
        BadTextCase{"Backslash", QStringLiteral("C:\\samples\\ \\' \\0")},
        BadTextCase{"Nul", QString::fromUtf16(u"before\0after", 12)},
        BadTextCase{"NonAscii", QStringLiteral("Bodenprobe Größe µSv/h ☢ 土壌 \U0001F600")},
        BadTextCase{"TenKilobytes", QString(10240, QLatin1Char('k')) + QStringLiteral("end")}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
