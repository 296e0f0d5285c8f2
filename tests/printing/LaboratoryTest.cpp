// The laboratory kept in the user's settings: written and read back, as the
// program and zkcli share it, and made from zkcli's option lines.
#include "printing/Laboratory.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

TEST(Laboratory, KeptInTheUserSettingsAndReadBack) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());

    // Nothing kept yet: all empty.
    EXPECT_EQ(ReadLaboratory(*UserSettings()), TLaboratory{});

    // Blanks around texts and empty address lines are dropped; a comma or an
    // umlaut stays as typed.
    const TLaboratory typed{" Strahlenmessstelle Süd ",
                            {"Hauptstraße 1, Haus B", "", "  ", "12345 Town"},
                            "A. Miller "};
    QString error;
    ASSERT_TRUE(WriteLaboratory(*UserSettings(), typed, error)) << error.toStdString();
    const TLaboratory expected{
        "Strahlenmessstelle Süd", {"Hauptstraße 1, Haus B", "12345 Town"}, "A. Miller"};
    EXPECT_EQ(ReadLaboratory(*UserSettings()), expected);
    EXPECT_TRUE(UserSettings()->fileName().startsWith(dir.path()));

    // Writing again replaces the address as a whole.
    ASSERT_TRUE(WriteLaboratory(*UserSettings(), {"Lab", {"One line"}, ""}, error));
    EXPECT_EQ(ReadLaboratory(*UserSettings()), (TLaboratory{"Lab", {"One line"}, ""}));

    // A settings file that cannot be written says so.
    QSettings readOnly(dir.filePath("no/such/folder/x.ini"), QSettings::IniFormat);
    QFile::remove(dir.filePath("no"));
    QFile blocker(dir.filePath("no"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder would be
    blocker.close();
    EXPECT_FALSE(WriteLaboratory(readOnly, expected, error));
    EXPECT_TRUE(error.contains("x.ini")) << error.toStdString();
}

TEST(Laboratory, FromTheCommandLinesNameFirst) {
    EXPECT_EQ(LaboratoryOfLines({"Lab", "Street 1", "", "Town"}, " Op "),
              (TLaboratory{"Lab", {"Street 1", "Town"}, "Op"}));
    EXPECT_EQ(LaboratoryOfLines({}, "Op"), (TLaboratory{"", {}, "Op"}));
}
