// What the program remembers between runs: the recent files list, the
// settings surviving a new instance, and the kinds of file a folder is
// remembered for.
#include "core/UserSettings.h"
#include "core/FileDialogs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <ostream>

namespace {

// Prefixes each bare name with /data/, so Files({"a.vtb"}) gives {"/data/a.vtb"}; the inputs and
// the expected lists share one prefix and compare as equal strings.
QStringList Files(std::initializer_list<const char*> names) {
    QStringList list;
    for (const char* name : names) {
        list << QStringLiteral("/data/") + QString::fromLatin1(name);
    }
    return list;
}

// Before is the stored list, Added the path passed to WithRecentFile and After the list it must
// return.
struct TRecentCase {
    const char* Name;
    QStringList Before;
    QString Added;
    QStringList After;
};

// Lets gtest print a failing case by its Name instead of dumping the struct's bytes.
void PrintTo(const TRecentCase& c, std::ostream* os) {
    *os << c.Name;
}

class RecentFilesTest : public ::testing::TestWithParam<TRecentCase> {};

TEST_P(RecentFilesTest, LatestFirstOnceAndAtMostEight) {
    const TRecentCase& c = GetParam();
    EXPECT_EQ(WithRecentFile(c.Before, c.Added), c.After);
}

// In SameFileByAnotherPath "/data/x/../b.vtb" counts as b.vtb and is stored cleaned. In
// NinthDropsTheOldest adding 9 to eight entries puts 9 first and drops 8, the last one. The name
// generator uses Name, so each Name must be unique and a valid test name.
INSTANTIATE_TEST_SUITE_P(
    Lists, RecentFilesTest,
    ::testing::Values(TRecentCase{"IntoEmpty", {}, "/data/a.vtb", Files({"a.vtb"})},
                      TRecentCase{"AgainMovesToFront", Files({"a.vtb", "b.vtb", "c.vtb"}),
                                  "/data/c.vtb", Files({"c.vtb", "a.vtb", "b.vtb"})},
                      TRecentCase{"SameFileByAnotherPath", Files({"a.vtb", "b.vtb"}),
                                  "/data/x/../b.vtb", Files({"b.vtb", "a.vtb"})},
                      TRecentCase{"NinthDropsTheOldest",
                                  Files({"1.vtb", "2.vtb", "3.vtb", "4.vtb", "5.vtb", "6.vtb",
                                         "7.vtb", "8.vtb"}),
                                  "/data/9.vtb",
                                  Files({"9.vtb", "1.vtb", "2.vtb", "3.vtb", "4.vtb", "5.vtb",
                                         "6.vtb", "7.vtb"})},
                      TRecentCase{"RelativeBecomesAbsolute",
                                  {},
                                  "soil.vtb",
                                  {QDir::cleanPath(QDir::current().absoluteFilePath("soil.vtb"))}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Everything written is there for the next run (a new instance on the same
// file); a value of the wrong kind reads as nothing remembered.
TEST(UserSettings, SurviveARestart) {
    // The temporary directory is removed with everything in it when the test ends, so each run
    // starts with no settings file.
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.ini");
    {
        // The block ends this instance before a second one opens the same file, so the later reads
        // only see what reached the file.
        TUserSettings settings(file);
        EXPECT_TRUE(settings.LastPort().isEmpty());
        EXPECT_TRUE(settings.RecentFiles().isEmpty());
        EXPECT_FALSE(settings.PrintLabel());
        settings.SetLastPort("/tmp/zksim-4711");
        settings.SetLastFolder("vtb", "/data/samples");
        settings.SetLastFolder("ewcal", "/data/calibrations");
        settings.SetPrintLabel(true);
        // Trace: 1 to 9 leave 9,8,7,6,5,4,3,2 (the ninth addition drops 1), and 2 again moves to
        // the front: 2,9,8,7,6,5,4,3. Removing 5 leaves the seven entries checked below.
        for (const char* name : {"1.vtb", "2.vtb", "3.vtb", "4.vtb", "5.vtb", "6.vtb", "7.vtb",
                                 "8.vtb", "9.vtb", "2.vtb"}) {
            settings.AddRecentFile(QStringLiteral("/data/") + QString::fromLatin1(name));
        }
        settings.RemoveRecentFile("/data/5.vtb");
    }
    TUserSettings settings(file);
    EXPECT_EQ(settings.LastPort(), "/tmp/zksim-4711");
    // Stored as "vtb" and read as "VTB", so the kind is matched without regard to case.
    EXPECT_EQ(settings.LastFolder("VTB"), "/data/samples");
    EXPECT_EQ(settings.LastFolder("ewcal"), "/data/calibrations");
    EXPECT_TRUE(settings.LastFolder("rcal").isEmpty());
    EXPECT_TRUE(settings.PrintLabel());
    EXPECT_EQ(settings.RecentFiles(),
              Files({"2.vtb", "9.vtb", "8.vtb", "7.vtb", "6.vtb", "4.vtb", "3.vtb"}));

    {
        // Writes the integer 1 past TUserSettings, and the block closes the QSettings object so
        // the value is on disk before the next instance reads it.
        QSettings raw(file, QSettings::IniFormat);
        raw.setValue("Printing/Label", 1);
    }
    TUserSettings damaged(file);
    // A plain conversion of 1 to bool would give true, so this shows PrintLabel rejects the value
    // instead of converting it.
    EXPECT_FALSE(damaged.PrintLabel());
}

struct TKindCase {
    const char* Name;
    TFileDialogOptions Dialog;
    const char* Kind;
};

void PrintTo(const TKindCase& c, std::ostream* os) {
    *os << c.Name;
}

class FileKindTest : public ::testing::TestWithParam<TKindCase> {};

TEST_P(FileKindTest, NamesTheFolderToRemember) {
    EXPECT_EQ(FileKindOf(GetParam().Dialog), GetParam().Kind);
}

// SampleOpen yields the same kind as SampleSaveDialog, so opening and saving samples share one
// folder. In DefaultExtensionFirst the second field, "gpl", wins over the filter's TXT. With only
// *.* the kind is the filter's description in lower case.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, FileKindTest,
    ::testing::Values(TKindCase{"SampleSave", SampleSaveDialog(), "vtb"},
                      TKindCase{"SampleOpen", {SampleFileFilter, {}, {}}, "vtb"},
                      TKindCase{"Calibration", {EWCalFileFilter, {}, {}}, "ewcal"},
                      TKindCase{"DefaultExtensionFirst", {"Text (*.TXT)|*.TXT", "gpl", {}}, "gpl"},
                      TKindCase{"AnyFile",
                                {"All spectrum text files (*.*)|*.*", {}, {}},
                                "all spectrum text files"}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
