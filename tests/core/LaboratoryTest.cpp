// The laboratory kept in the user's settings: written and read back, as the
// program and zkcli share it, and made from zkcli's option lines.
#include "core/Laboratory.h"
#include "core/UserSettings.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

TEST(Laboratory, KeptInTheUserSettingsAndReadBack) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());

    // Nothing kept yet: all empty.
    EXPECT_EQ(TUserSettings().Laboratory(), TLaboratory{});

    // Blanks around texts and empty address lines are dropped; a comma or an
    // umlaut stays as typed.
    const TLaboratory typed{" Strahlenmessstelle Süd ",
                            {"Hauptstraße 1, Haus B", "", "  ", "12345 Town"},
                            "A. Miller "};
    QString error;
    ASSERT_TRUE(TUserSettings().SetLaboratory(typed, error)) << error.toStdString();
    const TLaboratory expected{
        "Strahlenmessstelle Süd", {"Hauptstraße 1, Haus B", "12345 Town"}, "A. Miller"};
    EXPECT_EQ(TUserSettings().Laboratory(), expected);

    // The user's settings file in the folder set above keeps it under the
    // keys that earlier runs wrote, so their laboratory is still found.
    QDirIterator files(dir.path(), {"*.ini"}, QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(files.hasNext());
    {
        const QSettings raw(files.next(), QSettings::IniFormat);
        EXPECT_EQ(raw.value("Laboratory/Name").toString(), expected.Name);
        EXPECT_EQ(raw.value("Laboratory/Address").toStringList(), expected.Address);
        EXPECT_EQ(raw.value("Laboratory/Operator").toString(), expected.Operator);
    }

    // Writing again replaces the address as a whole.
    ASSERT_TRUE(TUserSettings().SetLaboratory({"Lab", {"One line"}, ""}, error));
    EXPECT_EQ(TUserSettings().Laboratory(), (TLaboratory{"Lab", {"One line"}, ""}));

    // A settings file that cannot be written says so.
    QFile::remove(dir.filePath("no"));
    QFile blocker(dir.filePath("no"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder would be
    blocker.close();
    TUserSettings readOnly(dir.filePath("no/such/folder/x.ini"));
    EXPECT_FALSE(readOnly.SetLaboratory(expected, error));
    EXPECT_TRUE(error.contains("x.ini")) << error.toStdString();
}

TEST(Laboratory, FromTheCommandLinesNameFirst) {
    EXPECT_EQ(LaboratoryOfLines({"Lab", "Street 1", "", "Town"}, " Op "),
              (TLaboratory{"Lab", {"Street 1", "Town"}, "Op"}));
    EXPECT_EQ(LaboratoryOfLines({}, "Op"), (TLaboratory{"", {}, "Op"}));
}
