// The sample file reader's plausibility check: bytes that no sample can hold
// are refused with a reason naming the field, and everything the instrument,
// the example generator and this program write still opens.
#include "core/SampleFiles.h"
#include "SampleFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

QByteArray BytesOf(const TSampleFile& s) {
    return QByteArray(reinterpret_cast<const char*>(&s), sizeof s);
}

// A sample with every checked field in use: 1024 channels, offset 7, two
// peaks and two results, calibration type 1.
std::unique_ptr<TSampleFile> PlausibleSample() {
    auto s = MakeTestSample(1024, 42);
    s->CalibrationType = 1;
    TextToComment(*s, QStringLiteral("plot 7"));
    return s;
}

// The short layout of the first 512 channels of `s`, as the older program
// wrote it; the 16 bytes after the record are not read.
QByteArray ShortLayoutOf(const TSampleFile& s) {
    QByteArray b(ShortSampleFileSize, '\0');
    const TSampleParameter parameter = s.Sample.Parameter;
    const std::uint16_t size = std::min<std::uint16_t>(s.Sample.Spectrum.Size, ShortLayoutChannels);
    const std::uint16_t offset = s.Sample.Spectrum.Offset;
    std::memcpy(b.data(), &parameter, sizeof parameter);
    std::memcpy(b.data() + 19, &size, 2);
    std::memcpy(b.data() + 21, &offset, 2);
    b.replace(23, 4 * ShortLayoutChannels, BytesOf(s).mid(24, 4 * ShortLayoutChannels));
    const TDetectorCalibration calibration = s.Calibration;
    const TPeakList peaks = s.PeakList;
    const TResultList results = s.Results;
    std::memcpy(b.data() + 2071, &calibration, sizeof calibration);
    std::memcpy(b.data() + 2115, &peaks, sizeof peaks);
    std::memcpy(b.data() + 2532, &results, sizeof results);
    b[2725] = static_cast<char>(s.CalibrationType);
    return b;
}

// --- One field at a time -------------------------------------------------------

enum class TLayout { Full, Short };

struct CheckCase {
    const char* Name;
    TLayout Layout = TLayout::Full;
    int Offset = 0;     // byte offset in the file
    QByteArray Bytes;   // written there
    const char* Reason; // empty: the file opens
};

// ctest lists the case by its name.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.Name;
}

template <typename T> QByteArray Raw(T value) {
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

constexpr int PeakAt = 16453; // first peak entry of the full record

class SampleFileCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(SampleFileCheckTest, RefusesOnlyWhatNoSampleHolds) {
    const CheckCase& c = GetParam();
    const auto base = PlausibleSample();
    QByteArray bytes = c.Layout == TLayout::Full ? BytesOf(*base) : ShortLayoutOf(*base);
    bytes.replace(c.Offset, c.Bytes.size(), c.Bytes);

    auto before = std::make_unique<TSampleFile>(FlatSample(16, 5));
    auto sample = std::make_unique<TSampleFile>(*before);
    QString error;
    const bool read = DecodeSampleFile(bytes, QStringLiteral("x.vtb"), *sample, error);
    if (std::strlen(c.Reason) == 0) {
        EXPECT_TRUE(read) << error.toStdString();
        EXPECT_TRUE(CheckSampleRecord(*sample).isEmpty());
    } else {
        EXPECT_FALSE(read);
        EXPECT_EQ(error.toStdString(), c.Reason);
        EXPECT_EQ(std::memcmp(sample.get(), before.get(), sizeof(TSampleFile)), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SampleFileCheckTest,
    ::testing::Values(
        // Refused, full record.
        CheckCase{"ValidTwo", TLayout::Full, 0, Raw<std::uint8_t>(2),
                  "Valid byte 2 is neither 0 nor 1"},
        CheckCase{"SpectrumSize20603", TLayout::Full, 20, Raw<std::uint16_t>(20603),
                  "spectrum size 20603 is outside 0..4096"},
        CheckCase{"SpectrumSize4097", TLayout::Full, 20, Raw<std::uint16_t>(4097),
                  "spectrum size 4097 is outside 0..4096"},
        CheckCase{"PeakListSize17", TLayout::Full, 16452, Raw<std::uint8_t>(17),
                  "peak list size 17 is outside 0..16"},
        CheckCase{"ResultListSize255", TLayout::Full, 16869, Raw<std::uint8_t>(255),
                  "result list size 255 is outside 0..16"},
        CheckCase{"CalibrationTypeTwo", TLayout::Full, 17062, Raw<std::uint8_t>(2),
                  "calibration type 2 is neither 0 nor 1"},
        CheckCase{"WeightNaN", TLayout::Full, 10, Raw(NaN), "weight is not a finite number"},
        CheckCase{"VolumeInfinite", TLayout::Full, 6, Raw(-Inf), "volume is not a finite number"},
        CheckCase{"EnergyC2", TLayout::Full, 16416, Raw(Inf),
                  "energy calibration C2 is not a finite number"},
        CheckCase{"WidthW0", TLayout::Full, 16424, Raw(NaN),
                  "peak-width calibration W0 is not a finite number"},
        CheckCase{"EfficiencyM", TLayout::Full, 16448, Raw(NaN),
                  "efficiency calibration m is not a finite number"},
        CheckCase{"ProbabilityOfSecondPeak", TLayout::Full, PeakAt + 26 + 18, Raw(NaN),
                  "probability of peak 1 is not a finite number"},
        CheckCase{"LimitOfFirstPeak", TLayout::Full, PeakAt + 22, Raw(-Inf),
                  "limit of peak 0 is not a finite number"},
        CheckCase{"LastChannelInUse", TLayout::Full, 24 + 4 * 1023, Raw(Inf),
                  "count of channel 1023 is not a finite number"},
        // Refused, older layout: its own bound and the checks of the converted record.
        CheckCase{"ShortSize513", TLayout::Short, 19, Raw<std::uint16_t>(513),
                  "spectrum size 513 is outside 0..512 (the older layout holds 512 channels)"},
        CheckCase{"ShortPeakListSize", TLayout::Short, 2115, Raw<std::uint8_t>(200),
                  "peak list size 200 is outside 0..16"},
        CheckCase{"ShortResultListSize", TLayout::Short, 2532, Raw<std::uint8_t>(17),
                  "result list size 17 is outside 0..16"},
        CheckCase{"ShortCalibrationType", TLayout::Short, 2725, Raw<std::uint8_t>(9),
                  "calibration type 9 is neither 0 nor 1"},
        CheckCase{"ShortChannel", TLayout::Short, 23 + 4 * 511, Raw(NaN),
                  "count of channel 511 is not a finite number"},
        CheckCase{"ShortWeight", TLayout::Short, 9, Raw(Inf), "weight is not a finite number"},
        // Accepted: values a sample can hold, and bytes no reader interprets.
        CheckCase{"NotValid", TLayout::Full, 0, Raw<std::uint8_t>(0), ""},
        CheckCase{"AllChannels", TLayout::Full, 20, Raw<std::uint16_t>(4096), ""},
        CheckCase{"NoChannels", TLayout::Full, 20, Raw<std::uint16_t>(0), ""},
        CheckCase{"AnyOffset", TLayout::Full, 22, Raw<std::uint16_t>(65535), ""},
        CheckCase{"SixteenResults", TLayout::Full, 16869, Raw<std::uint8_t>(16), ""},
        CheckCase{"NegativeCount", TLayout::Full, 24, Raw(-12.5f), ""},
        CheckCase{"ChannelBeyondSize", TLayout::Full, 24 + 4 * 1024, Raw(NaN), ""},
        CheckCase{"PeakBeyondList", TLayout::Full, PeakAt + 2 * 26 + 18, Raw(NaN), ""},
        CheckCase{"StoredResult", TLayout::Full, 16870 + 4, Raw(Inf), ""},
        CheckCase{"PeakName", TLayout::Full, PeakAt, QByteArray(16, '\xff'), ""},
        CheckCase{"CommentLength", TLayout::Full, 17063, Raw<std::uint8_t>(255), ""},
        CheckCase{"ShortFullSize", TLayout::Short, 19, Raw<std::uint16_t>(512), ""},
        CheckCase{"ShortTrailingBytes", TLayout::Short, 2726, QByteArray(16, '\xff'), ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- What must open --------------------------------------------------------------

// Every example file, and each as the older layout would hold it.
TEST(SampleFileCheck, ExamplesOpenInBothLayouts) {
    const QDir examples(QStringLiteral(ZK_EXAMPLES_DIR));
    const QFileInfoList files = examples.entryInfoList({"*.vtb"}, QDir::Files);
    ASSERT_GE(files.size(), 4);
    for (const QFileInfo& file : files) {
        auto sample = std::make_unique<TSampleFile>();
        QString error;
        ASSERT_TRUE(ReadSampleFile(file.filePath(), *sample, error)) << error.toStdString();
        auto converted = std::make_unique<TSampleFile>();
        EXPECT_TRUE(DecodeSampleFile(ShortLayoutOf(*sample), file.fileName(), *converted, error))
            << error.toStdString();
    }
}

// A sample without lines to evaluate, with all counts zero, or with nothing
// in it at all (as "Save" writes it before anything was opened).
TEST(SampleFileCheck, EmptyPeakListAndZeroSpectrumOpen) {
    auto empty = PlausibleSample();
    empty->PeakList.Size = 0;
    empty->Results.Size = 0;
    auto zero = PlausibleSample();
    SetChannels(
        *zero, [](int) { return 0; }, MaxChannels);
    const auto nothing = std::make_unique<TSampleFile>();
    for (const TSampleFile* s : {empty.get(), zero.get(), nothing.get()}) {
        for (const QByteArray& bytes : {BytesOf(*s), ShortLayoutOf(*s)}) {
            auto read = std::make_unique<TSampleFile>();
            QString error;
            EXPECT_TRUE(DecodeSampleFile(bytes, QStringLiteral("x.vtb"), *read, error))
                << error.toStdString();
        }
    }
}

// --- Random bytes -------------------------------------------------------------------

// Files of random bytes of either length are refused: at least 999 of 1000
// (the seed is fixed, so the figure is the same on every run).
TEST(SampleFileCheck, RandomBytesAreRefused) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    for (const int length : {SampleFileSize, ShortSampleFileSize}) {
        int refused = 0;
        for (int n = 0; n < 1000; ++n) {
            QByteArray bytes(length, '\0');
            for (char& b : bytes) {
                b = static_cast<char>(byte(random));
            }
            auto sample = std::make_unique<TSampleFile>();
            QString error;
            if (!DecodeSampleFile(bytes, QStringLiteral("x.vtb"), *sample, error)) {
                ++refused;
                EXPECT_FALSE(error.isEmpty());
            }
        }
        EXPECT_GE(refused, 999) << length << " bytes";
        RecordProperty(length == SampleFileSize ? "refused_full" : "refused_short", refused);
    }
}

// The reader's message: the file in native form, then the reason.
TEST(SampleFileCheck, ReadSampleFileNamesFileAndReason) {
    QTemporaryDir dir;
    auto s = PlausibleSample();
    s->Sample.Spectrum.Size = 20603;
    const QString path = dir.filePath(QStringLiteral("x.vtb"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(BytesOf(*s)), SampleFileSize);
    file.close();
    auto read = std::make_unique<TSampleFile>();
    QString error;
    EXPECT_FALSE(ReadSampleFile(path, *read, error));
    EXPECT_EQ(error, QStringLiteral("Could not open ") + QDir::toNativeSeparators(path) +
                         QStringLiteral("\nspectrum size 20603 is outside 0..4096"));
    EXPECT_FALSE(ReadSampleFile(dir.filePath(QStringLiteral("none.vtb")), *read, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Could not open ") +
                                 QDir::toNativeSeparators(dir.filePath("none.vtb")) + '\n'))
        << error.toStdString();
}

} // namespace

namespace {

// A calibration file with a coefficient that is no number is refused, so no
// sample given it becomes one that cannot be opened again.
TEST(CalibrationFileCheck, CoefficientsThatAreNoNumberAreRefused) {
    TEnergyCalibration ecal{1, 2, 3, 4};
    TPeakWidthCalibration wcal{5, 6, 7};
    QByteArray ew(reinterpret_cast<const char*>(&ecal), sizeof ecal);
    ew.append(reinterpret_cast<const char*>(&wcal), sizeof wcal);
    TEnergyCalibration e{};
    TPeakWidthCalibration w{};
    QString error;
    ASSERT_TRUE(DecodeEWCalFile(ew, "a.ewcal", e, w, error));
    EXPECT_EQ(e.C3, 4);
    EXPECT_EQ(w.W2, 7);
    QByteArray bad = ew;
    std::memcpy(bad.data() + offsetof(TEnergyCalibration, C2), &NaN, sizeof NaN);
    e = {};
    EXPECT_FALSE(DecodeEWCalFile(bad, "a.ewcal", e, w, error));
    EXPECT_EQ(error, "a.ewcal: the coefficient C2 is not a finite number");
    EXPECT_EQ(e.C3, 0); // unchanged
    bad = ew;
    std::memcpy(bad.data() + 16 + offsetof(TPeakWidthCalibration, W1), &Inf, sizeof Inf);
    EXPECT_FALSE(DecodeEWCalFile(bad, "a.ewcal", e, w, error));
    EXPECT_EQ(error, "a.ewcal: the coefficient W1 is not a finite number");

    TEfficiencyCalibration rcal{10, -0.85f, 200, 0.0004f};
    QByteArray r(reinterpret_cast<const char*>(&rcal), sizeof rcal);
    TEfficiencyCalibration got{};
    ASSERT_TRUE(DecodeRCalFile(r, "b.rcal", got, error));
    EXPECT_EQ(got.Ecut, 200);
    std::memcpy(r.data() + offsetof(TEfficiencyCalibration, m), &NaN, sizeof NaN);
    got = {};
    EXPECT_FALSE(DecodeRCalFile(r, "b.rcal", got, error));
    EXPECT_EQ(error, "b.rcal: the coefficient m is not a finite number");
    EXPECT_EQ(got.Ecut, 0);
}

} // namespace
