// The SPE, N42-2012 and CSV writers: their bytes and the XML's structure.
#include "core/SpectrumExportFiles.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <QXmlStreamReader>

#include <algorithm>

#include <memory>
#include <string>

namespace {

// Four channels with counts that show rounding (2.5 to even, -3 to 0), a
// comment with characters XML must escape.
std::unique_ptr<TSampleFile> SmallSample() {
    // Channels past the four set here are expected to read 0 by the 5000-channel CSV test below.
    auto s = std::make_unique<TSampleFile>();
    s->Valid = 1;
    s->Sample.Parameter.SampleInterval = 1800;
    s->Sample.Parameter.SerialNumber = 1042;
    s->Sample.Parameter.SampleID = 77;
    s->Sample.Parameter.Weight = 0.5f;
    s->Sample.Spectrum.Size = 4;
    // Every writer turns these into 10, 2, 0 and 4: 2.5 and 3.5 both go to the even neighbour, and
    // -3 is raised to 0.
    const float counts[] = {10, 2.5f, -3, 3.5f};
    for (int i = 0; i < 4; ++i) {
        s->Sample.Spectrum.Channel[i] = counts[i];
    }
    // TextToComment fills the same Comment field that later tests write by hand as a length byte
    // followed by the characters; SPE and CSV keep the <, > and & raw, while N42 must escape them.
    TextToComment(*s, QStringLiteral("soil <2 mm> & dried"));
    return s;
}

TExportExtras QuadraticExtras() {
    TExportExtras extras;
    // The four values are c0 to c3 of energy = c0 + c1·ch + c2·ch² + c3·ch³, the form ReadEnergy
    // evaluates; with c3 = 0 it is quadratic, and channel 1 gives -2.5 + 0.75 + 0.000001 =
    // -1.749999, the energy the CSV tests expect.
    extras.EnergyOfChannel = TFileCalibration{-2.5, 0.75, 1e-6, 0};
    return extras;
}

// Converting to std::string lets the tests use find and substr, and compare whole texts with
// readable failure output.
std::string Text(const QByteArray& bytes) {
    return bytes.toStdString();
}

// The writers of the table's rows, of a sample.
QByteArray SpeFileText(const TSampleFile& sample, const TExportExtras& extras) {
    // All three wrappers pass '.' as the decimal separator, so every expected text below uses
    // points.
    return SampleFileText(sample, extras, TExportFormat::Spe, '.');
}
QByteArray N42FileText(const TSampleFile& sample, const TExportExtras& extras) {
    return SampleFileText(sample, extras, TExportFormat::N42, '.');
}
QByteArray CsvSpectrumText(const TSampleFile& sample, const TExportExtras& extras) {
    return SampleFileText(sample, extras, TExportFormat::Csv, '.');
}

TEST(SpeFileText, SectionsCountsAndCalibration) {
    const auto s = SmallSample();
    const std::string text = Text(SpeFileText(*s, QuadraticExtras()));
    // The 32 characters are "$SPEC_ID:\r\n" (11), the 19-character comment and "\r\n" (2), so the
    // first section holds the comment unescaped.
    EXPECT_EQ(text.substr(0, 32), "$SPEC_ID:\r\nsoil <2 mm> & dried\r\n");
    EXPECT_NE(text.find("DET# 1042\r\n"), std::string::npos);
    // No real time is recorded, so the live time 1800 is written for both values, and the line
    // checked next says so in the file.
    EXPECT_NE(text.find("$MEAS_TIM:\r\n1800 1800\r\n"), std::string::npos);
    EXPECT_NE(text.find("REAL TIME NOT KNOWN, THE LIVE TIME STANDS IN\r\n"), std::string::npos);
    // "0 3" gives the first and last channel numbers of the four counts; $ENER_FIT keeps only the
    // offset and slope, even when the calibration is quadratic.
    EXPECT_NE(text.find("$DATA:\r\n0 3\r\n10\r\n2\r\n0\r\n4\r\n$ENER_FIT:\r\n-2.5 0.75\r\n"),
              std::string::npos);
    // MCA_CAL first gives the number of coefficients, 3 for the quadratic, then the coefficients
    // to 17 significant digits and the unit; 1e-6 has no exact double, hence
    // 9.9999999999999995E-7.
    EXPECT_NE(text.find("$MCA_CAL:\r\n3\r\n-2.5 0.75 9.9999999999999995E-7 keV\r\n"),
              std::string::npos)
        << text;
    // These extras set no Start, so the date section is left out altogether.
    EXPECT_EQ(text.find("$DATE_MEA:"), std::string::npos);
    // The text ends with the 13 bytes of "$ENDRECORD:\r\n" and nothing after them.
    EXPECT_EQ(text.substr(text.size() - 13), "$ENDRECORD:\r\n");
}

TEST(SpeFileText, WithoutCalibrationNoCalibrationSections) {
    const auto s = SmallSample();
    TExportExtras extras;
    // The expected date keeps the clock time 05:06:07 as written, in month/day/year order, and the
    // +01:00 offset is not applied.
    extras.Start = "2026-03-04T05:06:07+01:00"; // SPE writes the wall-clock time
    const std::string text = Text(SpeFileText(*s, extras));
    EXPECT_EQ(text.find("$ENER_FIT:"), std::string::npos);
    EXPECT_EQ(text.find("$MCA_CAL:"), std::string::npos);
    EXPECT_NE(text.find("$DATE_MEA:\r\n03/04/2026 05:06:07\r\n"), std::string::npos);
}

TEST(SpeFileText, StraightLineWritesTwoCoefficients) {
    const auto s = SmallSample();
    TExportExtras extras;
    // With c2 and c3 zero, the section holds a count of 2 and only the offset and slope.
    extras.EnergyOfChannel = TFileCalibration{0, 3, 0, 0};
    const std::string text = Text(SpeFileText(*s, extras));
    EXPECT_NE(text.find("$MCA_CAL:\r\n2\r\n0 3 keV\r\n"), std::string::npos) << text;
}

TEST(CsvSpectrumText, CommentLinesHeaderAndOneLinePerChannel) {
    auto s = SmallSample();
    TExportExtras extras = QuadraticExtras();
    // Start is written verbatim on its own comment line.
    extras.Start = "2026-03-04T05:06:07";
    // Energies follow the quadratic: channel 2 gives -2.5 + 1.5 + 0.000004 = -0.999996, and
    // channel 3 gives -2.5 + 2.25 + 0.000009 = -0.249991.
    EXPECT_EQ(Text(CsvSpectrumText(*s, extras)),
              "# live time (s),1800\r\n# start,2026-03-04T05:06:07\r\n"
              "# energy (keV) of channel,-2.5,0.75,9.9999999999999995E-7\r\n"
              "# serial number,1042\r\n# sample ID,77\r\n# description,soil <2 mm> & dried\r\n"
              "Channel,Energy (keV),Counts\r\n0,-2.5,10\r\n1,-1.749999,2\r\n"
              "2,-0.999996,0\r\n3,-0.249991,4\r\n");
}

// The columns follow the calibration: without one there is no energy column
// (an empty one makes other programs refuse the file), and the lines of
// calibration, start and comment are left out. Our reader takes both back.
struct TCsvColumnsCase {
    std::string Name;
    TExportExtras Extras;
    std::string Table; // from the header on
    // These are the coefficients DecodeSpectrumText must hand back; they are all zero when the CSV
    // has no calibration.
    TFileCalibration ReadCalibration;
};

// gtest shows the case's name instead of a byte dump of the struct.
void PrintTo(const TCsvColumnsCase& c, std::ostream* os) {
    *os << c.Name;
}

class CsvColumns : public ::testing::TestWithParam<TCsvColumnsCase> {};

TEST_P(CsvColumns, HeaderAndLinesReadBack) {
    const TCsvColumnsCase& c = GetParam();
    auto s = SmallSample();
    // A zero length byte empties the comment, so no description line comes before the header.
    s->Comment[0] = 0;
    const std::string text = Text(CsvSpectrumText(*s, c.Extras));
    const std::size_t header = text.find("Channel,");
    ASSERT_NE(header, std::string::npos);
    EXPECT_EQ(text.substr(header), c.Table);
    // The "# energy" line is present exactly when EnergyOfChannel holds a value.
    EXPECT_EQ(text.find("# energy") == std::string::npos, !c.Extras.EnergyOfChannel);
    TCalSpectrum read;
    TFileCalibration calibration{};
    // The reader tells the layout from the text and the file name; both tables must come back as
    // Csv, with the rounded counts and the coefficients the case names.
    ASSERT_EQ(DecodeSpectrumText(text, QStringLiteral("x.csv"), '.', read, calibration),
              TTextLayout::Csv);
    EXPECT_EQ(read.Size, 4);
    EXPECT_EQ(read.Channels[0], 10);
    EXPECT_EQ(read.Channels[3], 4);
    EXPECT_EQ(calibration, c.ReadCalibration);
}

// The lambda names each instantiation after Name, so a failure reports WithCalibration or
// WithoutCalibration.
INSTANTIATE_TEST_SUITE_P(
    Table, CsvColumns,
    ::testing::Values(TCsvColumnsCase{"WithCalibration", QuadraticExtras(),
                                      "Channel,Energy (keV),Counts\r\n0,-2.5,10\r\n"
                                      "1,-1.749999,2\r\n2,-0.999996,0\r\n3,-0.249991,4\r\n",
                                      TFileCalibration{-2.5, 0.75, 1e-6, 0}},
                      TCsvColumnsCase{"WithoutCalibration", TExportExtras{},
                                      "Channel,Counts\r\n0,10\r\n1,2\r\n2,0\r\n3,4\r\n",
                                      TFileCalibration{}}),
    [](const auto& info) { return info.param.Name; });

// Each line-break byte of the comment becomes a space, so "\r\n" turns into two spaces. "$DATA:"
// then stays inside the description line, instead of opening an SPE section or a CSV row of its
// own.
TEST(SpectrumExportFiles, CommentWithLineBreaksStaysOnItsLine) {
    auto s = SmallSample();
    const std::string comment = "soil\r\n$DATA:\n9";
    // The first Comment byte is the length, and the characters follow from Comment + 1.
    s->Comment[0] = static_cast<std::uint8_t>(comment.size());
    std::copy(comment.begin(), comment.end(), s->Comment + 1);
    EXPECT_NE(Text(SpeFileText(*s, {})).find("$SPEC_ID:\r\nsoil  $DATA: 9\r\n"), std::string::npos);
    EXPECT_NE(Text(CsvSpectrumText(*s, {})).find("# description,soil  $DATA: 9\r\n"),
              std::string::npos);
}

TEST(CsvSpectrumText, AtMostTheChannelsTheRecordHolds) {
    auto s = SmallSample();
    // Size claims 5000 channels, but only indices 0 to 4095 are written: 4095 is the last row, and
    // no 4096 row may appear.
    s->Sample.Spectrum.Size = 5000;
    const std::string text = Text(CsvSpectrumText(*s, {}));
    EXPECT_NE(text.find("\r\n4095,0\r\n"), std::string::npos);
    EXPECT_EQ(text.find("\r\n4096,"), std::string::npos);
}

// Reads the N42 document and collects what a reader of the format takes.
struct TN42Read {
    // Each string holds the text of the last element with that local name; Namespace comes from
    // the root element, and Measurements counts RadMeasurement start tags.
    QString Namespace, Serial, Live, Real, Start, Counts, Coefficients, Remark, MeasurementClass;
    int Measurements = 0;
    bool WellFormed = false;
};

TN42Read ReadN42(const QByteArray& bytes) {
    TN42Read r;
    QXmlStreamReader xml(bytes);
    // Only start elements are looked at; readElementText reads up to the matching end tag, so the
    // listed elements are expected to hold text only.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const QStringView name = xml.name();
        if (name == QLatin1String("RadInstrumentData")) {
            r.Namespace = xml.namespaceUri().toString();
        } else if (name == QLatin1String("RadMeasurement")) {
            ++r.Measurements;
        } else if (name == QLatin1String("RadInstrumentIdentifier")) {
            r.Serial = xml.readElementText();
        } else if (name == QLatin1String("LiveTimeDuration")) {
            r.Live = xml.readElementText();
        } else if (name == QLatin1String("RealTimeDuration")) {
            r.Real = xml.readElementText();
        } else if (name == QLatin1String("StartDateTime")) {
            r.Start = xml.readElementText();
        } else if (name == QLatin1String("ChannelData")) {
            r.Counts = xml.readElementText();
        } else if (name == QLatin1String("CoefficientValues")) {
            r.Coefficients = xml.readElementText();
        } else if (name == QLatin1String("Remark")) {
            r.Remark = xml.readElementText();
        } else if (name == QLatin1String("MeasurementClassCode")) {
            r.MeasurementClass = xml.readElementText();
        }
    }
    // WellFormed is false when the XML is malformed, or when an element read as text had children,
    // since both set the reader's error.
    r.WellFormed = !xml.hasError();
    return r;
}

TEST(N42FileText, WellFormedWithTheMeasuredSpectrum) {
    const auto s = SmallSample();
    TExportExtras extras = QuadraticExtras();
    extras.Start = "2026-03-04T05:06:07Z";
    const TN42Read r = ReadN42(N42FileText(*s, extras));
    EXPECT_TRUE(r.WellFormed);
    // The root must be in the N42 namespace URI, not merely carry the right element names.
    EXPECT_EQ(r.Namespace, "http://physics.nist.gov/N42/2011/N42");
    EXPECT_EQ(r.Measurements, 1);
    EXPECT_EQ(r.MeasurementClass, "Foreground");
    EXPECT_EQ(r.Serial, "1042");
    // Times are ISO 8601 durations in whole seconds, so 1800 s becomes PT1800S for live and real
    // time alike.
    EXPECT_EQ(r.Live, "PT1800S");
    EXPECT_EQ(r.Real, "PT1800S");
    EXPECT_EQ(r.Start, "2026-03-04T05:06:07Z");
    // Counts are the same rounded integers as in the other formats, separated by single spaces.
    EXPECT_EQ(r.Counts, "10 2 0 4");
    EXPECT_EQ(r.Coefficients, "-2.5 0.75 9.9999999999999995E-7");
    EXPECT_EQ(r.Remark, "soil <2 mm> & dried");
}

TEST(N42FileText, RemarkReadsTheCommentAsWindows1252) {
    auto s = SmallSample();
    // The literal is split so that the "d" of "dried" is not taken as a further hex digit of \x96;
    // the expected remark gives the characters the test name's code page assigns to the two high
    // bytes.
    const std::string comment = "5 \x80 per g\x96"
                                "dried";
    s->Comment[0] = static_cast<std::uint8_t>(comment.size());
    std::copy(comment.begin(), comment.end(), s->Comment + 1);
    EXPECT_EQ(ReadN42(N42FileText(*s, {})).Remark, QStringLiteral("5 \u20AC per g\u2013dried"));
}

TEST(N42FileText, WithoutCalibrationStartOrRealTimeSaysSo) {
    auto s = SmallSample();
    // Empty extras mean there is no calibration and no start.
    const QByteArray bytes = N42FileText(*s, {});
    const TN42Read r = ReadN42(bytes);
    EXPECT_TRUE(r.WellFormed);
    // The schema requires a calibration, a start and a real time: the file
    // holds stand-ins and remarks that name them.
    EXPECT_EQ(r.Coefficients, "0 0 0");
    EXPECT_TRUE(bytes.contains("energyCalibrationReference=\"EnergyCalibration\""));
    EXPECT_TRUE(bytes.contains("The spectrum has no energy calibration"));
    // N42UnknownStart is the constant the writer puts in StartDateTime when no start is known; it
    // is shared with the test, so its spelling is not repeated here.
    EXPECT_EQ(r.Start.toStdString(), N42UnknownStart);
    EXPECT_TRUE(bytes.contains("The start of the measurement is not recorded"));
    EXPECT_EQ(r.Real, "PT1800S");
    EXPECT_TRUE(bytes.contains("The real time is not recorded; RealTimeDuration gives the "
                               "live time."));
    // Our reader takes neither the stand-in start nor the remarks.
    TCalSpectrum spectrum;
    TFileCalibration calibration{};
    const std::string text = bytes.toStdString();
    // The layout returned is not checked here; the reader must drop the fixed start and the remark
    // texts, and read the three zero coefficients as no calibration.
    DecodeSpectrumText(text, QStringLiteral("x.n42"), '.', spectrum, calibration);
    EXPECT_TRUE(spectrum.Start.empty());
    EXPECT_EQ(spectrum.Description.find("not recorded"), std::string::npos) << spectrum.Description;
    EXPECT_TRUE(IsAllZero(calibration));
    EXPECT_TRUE(spectrum.EnergyBoundaries.empty());
}

TEST(N42FileText, UuidFollowsTheContent) {
    auto s = SmallSample();
    const auto uuidOf = [](const QByteArray& bytes) {
        // 12 is the length of `n42DocUUID="`, and 36 the length of a UUID in hyphenated text;
        // without that attribute indexOf gives -1, the text read would not parse, and the null
        // check below would fail.
        const qsizetype at = bytes.indexOf("n42DocUUID=\"") + 12;
        return QUuid::fromString(QLatin1String(bytes.mid(at, 36)));
    };
    const QUuid first = uuidOf(N42FileText(*s, {}));
    EXPECT_FALSE(first.isNull());
    // A SHA-1 (version 5) UUID is derived from the content, so the same sample gives the same UUID
    // twice and one changed count gives another.
    EXPECT_EQ(first.version(), QUuid::Sha1);
    EXPECT_EQ(uuidOf(N42FileText(*s, {})), first);
    s->Sample.Spectrum.Channel[0] += 1;
    EXPECT_NE(uuidOf(N42FileText(*s, {})), first);
}

// The energy (keV) a read N42 file gives channel number `channel`: the
// polynomial, or the boundary of that channel edge.
double ReadEnergy(const TCalSpectrum& s, const TFileCalibration& c, int channel) {
    // Channel edges, when read, take precedence over the polynomial; at() throws when the channel
    // lies beyond the edges read.
    if (!s.EnergyBoundaries.empty()) {
        return s.EnergyBoundaries.at(static_cast<std::size_t>(channel));
    }
    // This is the Horner form of c0 + c1·ch + c2·ch² + c3·ch³; with the quadratic extras, channel
    // 2 gives -2.5 + 2·(0.75 + 2·0.000001) = -0.999996.
    return c[0] + channel * (c[1] + channel * (c[2] + channel * c[3]));
}

struct TN42Case {
    std::string Name;
    // Size is the channel count, a SerialNumber of 0 stands for none, LiveTime goes into
    // SampleInterval, and Comment is UTF-8 text.
    int Size;
    TExportExtras Extras;
    std::uint16_t SerialNumber;
    std::uint32_t LiveTime;
    std::string Comment;
};

void PrintTo(const TN42Case& c, std::ostream* os) {
    *os << c.Name;
}

std::unique_ptr<TSampleFile> SampleOf(const TN42Case& c) {
    auto s = SmallSample();
    s->Sample.Spectrum.Size = static_cast<std::uint16_t>(c.Size);
    for (int i = 0; i < c.Size; ++i) {
        // (i·37) mod 500 gives varied counts from 0 to 499; for example, channel 14 gets 518 - 500
        // = 18. The read-back test recomputes the same values.
        s->Sample.Spectrum.Channel[i] = static_cast<float>((i * 37) % 500);
    }
    s->Sample.Parameter.SerialNumber = c.SerialNumber;
    s->Sample.Parameter.SampleInterval = c.LiveTime;
    TextToComment(*s, QString::fromUtf8(c.Comment));
    return s;
}

// A cubic energy of the channel and its channel edges 0 to `size` (none for
// -1); the first edges lie below 0 keV.
TExportExtras CubicEdges(int size) {
    // Edges 0 to `size` are size + 1 values, one more than the channels; with -1 the loop never
    // runs. Edge 4 is -4 + 4·(0.8 + 4·(0.0001 - 0.00000008)) ≈ -0.798 keV and edge 5 ≈ +0.0025
    // keV, so edges 0 to 4 lie below 0.
    TExportExtras extras;
    extras.EnergyOfChannel = TFileCalibration{-4, 0.8, 1e-4, -2e-8};
    // This is a reference into the optional just filled, so the loop uses exactly the stored
    // coefficients.
    const TFileCalibration& c = *extras.EnergyOfChannel;
    for (int j = 0; j <= size; ++j) {
        extras.EnergyBoundaries.push_back(c[0] + j * (c[1] + j * (c[2] + j * c[3])));
    }
    return extras;
}

class N42Files : public ::testing::TestWithParam<TN42Case> {};

// Every document N42FileText writes validates against the standard's
// schema.
TEST_P(N42Files, ValidateAgainstTheSchema) {
    const QString schema = QStringLiteral(ZK_N42_SCHEMA);
    // The schema path comes from the ZK_N42_SCHEMA macro; when that file does not exist, the test
    // is skipped rather than failed.
    if (!QFileInfo::exists(schema)) {
        GTEST_SKIP() << "no N42 schema at " << schema.toStdString()
                     << " (the shared data folder beside the repository)";
    }
    const TN42Case& c = GetParam();
    // The temporary directory and the file written into it are removed when `dir` goes out of
    // scope.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("x.n42"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(N42FileText(*SampleOf(c), c.Extras));
    file.close();
    QProcess xmllint;
    // Merged channels let the failure message carry xmllint's complaints from either stream.
    xmllint.setProcessChannelMode(QProcess::MergedChannels);
    xmllint.start(QStringLiteral("xmllint"),
                  {QStringLiteral("--noout"), QStringLiteral("--schema"), schema, path});
    ASSERT_TRUE(xmllint.waitForStarted())
        << "xmllint cannot be run; scripts/install-deps.sh installs libxml2-utils";
    // The test waits at most 60 s for the validation of a document of up to 4096 channels.
    ASSERT_TRUE(xmllint.waitForFinished(60000));
    // xmllint exits with 0 only when the document is well formed and valid against the schema.
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAll().toStdString();
}

// What N42FileText writes, DecodeSpectrumText reads back: the counts and the
// energies of the channels.
TEST_P(N42Files, ReadBackWithTheSameCountsAndEnergies) {
    const TN42Case& c = GetParam();
    const auto sample = SampleOf(c);
    const std::string text = N42FileText(*sample, c.Extras).toStdString();
    TCalSpectrum spectrum;
    TFileCalibration calibration{};
    ASSERT_EQ(DecodeSpectrumText(text, QStringLiteral("x.n42"), '.', spectrum, calibration),
              TTextLayout::N42);
    ASSERT_EQ(spectrum.Size, c.Size);
    for (int i = 0; i < c.Size; ++i) {
        // The counts are whole numbers below 500, so they must come back exactly.
        ASSERT_EQ(spectrum.Channels[static_cast<std::size_t>(i)], (i * 37) % 500) << i;
    }
    EXPECT_EQ(spectrum.LifeTime, static_cast<std::int32_t>(c.LiveTime));
    // A serial number of 0 is read back as -1.
    EXPECT_EQ(spectrum.SerialNumber, c.SerialNumber != 0 ? c.SerialNumber : -1);
    if (!c.Extras.EnergyOfChannel) {
        EXPECT_TRUE(IsAllZero(calibration));
        EXPECT_TRUE(spectrum.EnergyBoundaries.empty());
        return;
    }
    // Channel 500 is skipped in the 256-channel case, and c.Size - 1 always checks the last
    // channel.
    for (const int channel : {0, 100, 500, c.Size - 1}) {
        if (channel >= c.Size) {
            continue;
        }
        const TFileCalibration& e = *c.Extras.EnergyOfChannel;
        const double energy = e[0] + channel * (e[1] + channel * (e[2] + channel * e[3]));
        // Coefficients when quadratic, else channel edges, those below 0 keV as 0.
        const double expected = e[3] == 0 ? energy : std::max(0.0, energy);
        EXPECT_NEAR(ReadEnergy(spectrum, calibration, channel), expected, 0.001)
            << "channel " << channel;
    }
}

// Quadratic256 writes coefficients, Uncalibrated4096 none, and Edges4096 its 4097 given edges.
// CubicWithoutEdges writes edges computed from the cubic. CommentToEscape puts XML special
// characters and non-ASCII UTF-8 into the Remark.
INSTANTIATE_TEST_SUITE_P(
    Cases, N42Files,
    ::testing::Values(TN42Case{"Quadratic256", 256, QuadraticExtras(), 1042, 1800, ""},
                      TN42Case{"Uncalibrated4096", 4096, TExportExtras{}, 1042, 1800, ""},
                      TN42Case{"Edges4096", 4096, CubicEdges(4096), 1042, 1800, ""},
                      // A cubic without the exact edges: its own edges are written.
                      TN42Case{"CubicWithoutEdges", 1024, CubicEdges(-1), 1042, 1800, ""},
                      TN42Case{"NoSerialNumberNoLiveTime", 512, TExportExtras{}, 0, 0, ""},
                      TN42Case{"CommentToEscape", 1024, QuadraticExtras(), 1042, 1800,
                               "Boden <2 mm> & \"Gr\u00FCnland\" \u00B5Sv 5\u20AC "
                               "00000000-0000-0000-0000-000000000000"}),
    [](const auto& info) { return info.param.Name; });

struct TFormatCase {
    std::string Name;
    QString Text;
    // std::nullopt means the text names no export format.
    std::optional<TExportFormat> Extension; // as a file name's extension
};

void PrintTo(const TFormatCase& c, std::ostream* os) {
    *os << c.Name;
}

class ExportFormatNames : public ::testing::TestWithParam<TFormatCase> {};

TEST_P(ExportFormatNames, ExtensionAndName) {
    const TFormatCase& c = GetParam();
    // The directory part has a dot of its own, so only the text after the last dot counts; "SPA",
    // "spe" and "N42" show that case is ignored, and the bare text must give the same result as a
    // format name.
    EXPECT_EQ(ExportFormatOfExtension(QStringLiteral("/tmp/dir.x/out.") + c.Text), c.Extension);
    EXPECT_EQ(ExportFormatOfName(c.Text), c.Extension);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportFormatNames,
                         ::testing::Values(TFormatCase{"SpaUpper", "SPA", TExportFormat::Spa},
                                           TFormatCase{"SpeLower", "spe", TExportFormat::Spe},
                                           TFormatCase{"N42Mixed", "N42", TExportFormat::N42},
                                           TFormatCase{"Csv", "csv", TExportFormat::Csv},
                                           TFormatCase{"Txt", "txt", std::nullopt},
                                           TFormatCase{"Empty", "", std::nullopt}),
                         [](const auto& info) { return info.param.Name; });

TEST(SpectrumExportDialog, SpaStaysFirstAndDefault) {
    const TFileDialogOptions options = SpectrumExportDialog();
    // The export filter must begin with the SPA save filter followed by '|', keeping SPA as the
    // first choice, and the default extension must stay SPA's.
    EXPECT_TRUE(options.Filter.startsWith(SpaSaveDialog().Filter + QLatin1Char('|')));
    EXPECT_EQ(options.DefaultExtension, SpaSaveDialog().DefaultExtension);
    // Each further format must appear in the filter by its file pattern.
    for (const char* ext : {"*.spe", "*.n42", "*.csv"}) {
        EXPECT_TRUE(options.Filter.contains(QLatin1String(ext))) << ext;
    }
}

} // namespace
