#include "RegisterFixtures.h"

#include <QTemporaryDir>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Several writers, each on its own connection to one file, enter entries at
// the same time: every entry gets a number of its own, and the numbers of
// the year run from 1 without a gap.
TEST(RegisterConcurrency, WritersOnOneFileGetUniqueNumbersWithoutGaps) {
    constexpr int Writers = 4;
    constexpr int EntriesEach = 50;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("shared.db"));
    const QDateTime day(QDate(2026, 6, 1), QTime(10, 0), Qt::UTC);
    { // created once; the writers open it without `create`
        TSqliteRegister reg;
        reg.Open(path, true);
    }

    std::vector<std::vector<QString>> numbers(Writers);
    std::vector<std::string> errors(Writers);
    std::vector<std::thread> threads;
    for (int w = 0; w < Writers; ++w) {
        threads.emplace_back([&, w] {
            try {
                TSqliteRegister reg;
                reg.Open(path, false);
                const TEntryVersion v = FullVersion(QStringLiteral("writer %1").arg(w));
                for (int i = 0; i < EntriesEach; ++i) {
                    numbers[w].push_back(reg.AddEntry(NewEntry(v, {}, day)).LaboratoryNumber);
                }
            } catch (const ERegisterError& e) {
                errors[w] = e.what();
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (int w = 0; w < Writers; ++w) {
        EXPECT_EQ(errors[w], "") << "writer " << w;
        EXPECT_EQ(numbers[w].size(), std::size_t(EntriesEach)) << "writer " << w;
    }

    std::set<QString> returned;
    for (const auto& list : numbers) {
        returned.insert(list.begin(), list.end());
    }
    TSqliteRegister reg;
    reg.Open(path, false);
    const std::vector<TRegisterEntry> all = reg.Find({});
    ASSERT_EQ(all.size(), std::size_t(Writers * EntriesEach));
    std::set<QString> stored;
    for (const TRegisterEntry& e : all) {
        stored.insert(e.LaboratoryNumber);
    }
    std::set<QString> expected;
    for (int n = 1; n <= Writers * EntriesEach; ++n) {
        expected.insert(FormatLaboratoryNumber(2026, n));
    }
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(returned, expected);
}

} // namespace
