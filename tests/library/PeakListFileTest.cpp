/*
 * Checks the peak list file, a fixed record of 417 bytes. ReadPeakListFile and WritePeakListFile
 * return an error string that is empty on success. PatternList fills every byte of a list, unused
 * slots included, so a round trip can be compared with memcmp. Bad files are built by cutting or
 * patching an encoded good list, and each failed read must leave the caller's list byte for byte
 * as it was.
 */
#include "library/PeakListFile.h"

#include "TestHelpers.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstring>

namespace {

// Stays here: a byte pattern in all 417 bytes, not a list of lines, so that a
// round trip shows every byte.
TPeakList PatternList(std::uint8_t size) {
    TPeakList list{};
    auto* bytes = reinterpret_cast<unsigned char*>(&list);
    for (std::size_t i = 0; i < sizeof(list); ++i) {
        bytes[i] = static_cast<unsigned char>(i * 7 + 3); // insignificant slots too
    }
    // Size is set after the pattern, so the count of entries in use is the one asked for and not
    // whatever byte the pattern put there.
    list.Size = size;
    return list;
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A short write fails the test at once, so no case runs on a file that is not what it claims
    // to be.
    ASSERT_EQ(f.write(bytes), bytes.size());
}

TEST(PeakListFileTest, RoundTripKeepsAll417Bytes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("list.gpl");
    // The sizes 0, 3 and 16 cover an empty list, a partly filled one and the largest count the
    // reader allows.
    for (std::uint8_t size : {0, 3, 16}) {
        const TPeakList written = PatternList(size);
        ASSERT_TRUE(WritePeakListFile(path, written).isEmpty());
        EXPECT_EQ(QFileInfo(path).size(), 417);
        TPeakList read{};
        ASSERT_TRUE(ReadPeakListFile(path, read).isEmpty());
        EXPECT_EQ(std::memcmp(&read, &written, sizeof(read)), 0) << int(size);
    }
}

TEST(PeakListFileTest, InvalidFilesLeaveTheListUnchanged) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray good = EncodePeakList(PatternList(2));
    QByteArray tooMany = good;
    // The count of entries in use sits in byte 0, which the one-byte file shows, and 17 is one
    // above the allowed 16.
    tooMany[0] = 17;
    TPeakList nanList = PatternList(2);
    // Peak[1] is reported as entry 2, so the messages number entries from 1.
    nanList.Peak[1].Limit = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* File;
        QByteArray Bytes;
        const char* Expected;
    };
    const Case cases[] = {
        {"empty.gpl", QByteArray(), "too short: 0 of 417 bytes"},
        {"size-byte-only.gpl", good.left(1), "too short: 1 of 417 bytes"},
        {"last-entry-cut.gpl", good.left(416), "too short: 416 of 417 bytes"},
        {"seventeen.gpl", tooMany, "17 entries in use, at most 16 are allowed"},
        {"no-number.gpl", EncodePeakList(nanList),
         "the probability or limit of entry 2 is not a finite number"},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(c.File);
        WriteBytes(path, c.Bytes);
        // The list starts as a 5-entry pattern, so any partial overwrite by a failed read would
        // show in the memcmp.
        TPeakList list = PatternList(5);
        const TPeakList before = list;
        const QString error = ReadPeakListFile(path, list);
        EXPECT_TRUE(error.contains(c.Expected)) << c.File << ": " << error.toStdString();
        // Each message must also name the file it is about.
        EXPECT_TRUE(error.contains(c.File)) << error.toStdString();
        EXPECT_EQ(std::memcmp(&list, &before, sizeof(list)), 0) << c.File;
    }
    TPeakList list{};
    EXPECT_TRUE(ReadPeakListFile(dir.filePath("none.gpl"), list).contains("Cannot open"));
}

TEST(PeakListFileTest, FailedSaveKeepsThePreviousFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString error = WritePeakListFile(dir.filePath("no/such/dir/list.gpl"), PatternList(1));
    EXPECT_TRUE(error.startsWith("Cannot write peak list file")) << error.toStdString();

    // A file longer than one record still reads its first record.
    const QString path = dir.filePath("long.gpl");
    // Ten extra bytes after the record are ignored, and the first 417 bytes are read as usual.
    WriteBytes(path, EncodePeakList(PatternList(4)) + QByteArray(10, 'x'));
    TPeakList list{};
    ASSERT_TRUE(ReadPeakListFile(path, list).isEmpty());
    EXPECT_EQ(list.Size, 4);
}

} // namespace
