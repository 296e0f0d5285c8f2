// Reading SPE, CSV and N42 spectra.
#include "TestHelpers.h"

#include "core/Errors.h"
#include "core/SpectrumTextFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Join puts the line end after every line, the last one included, so each joined text ends with a
// line end. Tests that need text without a final line end, such as "a,b", pass the string
// directly.
std::string Join(const std::vector<std::string>& lines, const std::string& end) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + end;
    }
    return text;
}

// Result of one decode. Layout starts as Unrecognised and Calibration is value-initialised, so the
// TDecoded that LongN42Test returns after an exception has no layout and no calibration.
struct TDecoded {
    TTextLayout Layout = TTextLayout::Unrecognised;
    TCalSpectrum Spectrum;
    TFileCalibration Calibration{};
};

// LifeTime is preset to 7 before decoding, so a test can tell whether the decoder leaves live time
// alone when the file names none. The CSV gap test expects 7 to survive. Every case uses the same
// file name and separator argument.
TDecoded Decode(const std::string& text) {
    TDecoded d;
    d.Spectrum.LifeTime = 7;
    d.Layout = DecodeSpectrumText(text, QStringLiteral("f.spe"), ',', d.Spectrum, d.Calibration);
    return d;
}

// An SPE file of four channels, 100 s live time, and the given calibration lines.
std::vector<std::string> SpeLines(const std::vector<std::string>& calibration) {
    // The range "0 3" announces channels 0 to 3, and four counts follow, one per line. The test
    // expects LifeTime 100, so the first number under $MEAS_TIM is taken as live time. The date is
    // in month/day/year form.
    std::vector<std::string> lines{"$SPEC_ID:",  "Soil 12",  "$DATE_MEA:", "05/18/2016 11:55:14",
                                   "$MEAS_TIM:", "100 102",  "$DATA:",     "0 3",
                                   "       5",   "       0", "     123",   "       9"};
    // Calibration lines come after the counts, so the decoder must end the $DATA block at the next
    // key line rather than reading it as counts.
    lines.insert(lines.end(), calibration.begin(), calibration.end());
    return lines;
}

// Expected holds the four coefficients the decoder should give for Calibration.
struct TSpeCase {
    std::string Name;
    std::vector<std::string> Calibration;
    std::string End;
    TFileCalibration Expected;
};

// googletest uses this overload to name a parameter in failure output, so only the case name is
// printed instead of the struct's bytes.
void PrintTo(const TSpeCase& c, std::ostream* os) {
    *os << c.Name;
}

class SpeTest : public testing::TestWithParam<TSpeCase> {};

// Same SPE body with each calibration variant and line end. The counts, live time and description
// must not depend on which calibration keys appear or in what order.
TEST_P(SpeTest, ReadsCountsLiveTimeDescriptionAndCalibration) {
    const TSpeCase& c = GetParam();
    const TDecoded d = Decode(Join(SpeLines(c.Calibration), c.End));
    ASSERT_EQ(d.Layout, TTextLayout::Spe);
    EXPECT_EQ(d.Spectrum.Size, 4);
    EXPECT_EQ(d.Spectrum.Offset, 0);
    EXPECT_EQ(d.Spectrum.Channels[0], 5);
    EXPECT_EQ(d.Spectrum.Channels[2], 123);
    EXPECT_EQ(d.Spectrum.Channels[3], 9);
    // Channel 4 lies beyond the announced range 0 to 3, so it must stay 0.
    EXPECT_EQ(d.Spectrum.Channels[4], 0);
    EXPECT_EQ(d.Spectrum.LifeTime, 100);
    EXPECT_EQ(d.Spectrum.Dropped, 0);
    // The description joins $SPEC_ID with the start. The month/day/year date is rewritten into
    // year-month-dayThh:mm:ss form and marked with "started".
    EXPECT_EQ(d.Spectrum.Description, "Soil 12, started 2016-05-18T11:55:14");
    EXPECT_EQ(d.Spectrum.Start, "2016-05-18T11:55:14");
    EXPECT_EQ(d.Calibration, c.Expected);
}

// The cases show how calibration is chosen. $ENER_FIT gives offset and slope. $MCA_CAL gives a
// coefficient count, then the coefficients, with a trailing unit word ignored. A non-zero $MCA_CAL
// wins over $ENER_FIT even when $ENER_FIT comes first. An all-zero $MCA_CAL falls back to
// $ENER_FIT. No calibration lines at all give four zeros.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpeTest,
    testing::Values(
        TSpeCase{"EnerFitOnlyLf", {"$ENER_FIT:", "-11.5 3.25"}, "\n", {-11.5, 3.25, 0, 0}},
        TSpeCase{"EnerFitOnlyCrLf", {"$ENER_FIT:", "-11.5 3.25"}, "\r\n", {-11.5, 3.25, 0, 0}},
        TSpeCase{"McaCalTwo", {"$MCA_CAL:", "2", "-1.5E+001 3.0E+000 keV"}, "\r\n", {-15, 3, 0, 0}},
        TSpeCase{"McaCalThreeBeforeEnerFit",
                 {"$ENER_FIT:", "1 2", "$MCA_CAL:", "3", "2.0E+000 3.0E+000 1.0E-003 keV"},
                 "\n",
                 {2, 3, 0.001, 0}},
        TSpeCase{"AllZeroMcaCalGivesEnerFit",
                 {"$ENER_FIT:", "1 2", "$MCA_CAL:", "3", "0.0E+000 0.0E+000 0.0E+000"},
                 "\n",
                 {1, 2, 0, 0}},
        TSpeCase{"AllZero",
                 {"$ENER_FIT:", "0.000000 0.000000", "$MCA_CAL:", "3", "0 0 0"},
                 "\r\n",
                 {0, 0, 0, 0}},
        TSpeCase{"None", {}, "\n", {0, 0, 0, 0}}),
    [](const auto& info) { return info.param.Name; });

// A date that is not in month/day/year form is kept verbatim in the description after "measured",
// and Start stays empty. A month/day/year date naming a day its month does not have is also no
// start.
TEST(SpeFile, DateInAnotherFormIsDescribedButIsNoStart) {
    const TDecoded d = Decode(
        Join({"$SPEC_ID:", "Soil", "$DATE_MEA:", "18.05.2016 11:55", "$DATA:", "0 0", "1"}, "\n"));
    EXPECT_EQ(d.Spectrum.Description, "Soil, measured 18.05.2016 11:55");
    EXPECT_EQ(d.Spectrum.Start, "");
    // A date that does not exist is no start either.
    EXPECT_EQ(Decode(Join({"$DATE_MEA:", "02/30/2016 11:55:14", "$DATA:", "0 0", "1"}, "\n"))
                  .Spectrum.Start,
              "");
}

// The lines, not the announced range, decide the size. In the first file only two counts come
// before the $ROI key, so Size is 2, not 4. In the second, one line may carry several counts. Four
// counts from channel 2 fill channels 2 to 5, so Size is 6 and the channels below 2 stay 0.
TEST(SpeFile, RangeThatDisagreesWithTheLinesFollowsTheLines) {
    // Two lines fewer than the range says, then three channels more.
    TDecoded d = Decode(Join({"$DATA:", "0 3", "1", "2", "$ROI:", "0"}, "\n"));
    ASSERT_EQ(d.Layout, TTextLayout::Spe);
    EXPECT_EQ(d.Spectrum.Size, 2);
    d = Decode(Join({"$DATA:", "2 3", "1 2 3", "4"}, "\n"));
    EXPECT_EQ(d.Spectrum.Size, 6);
    EXPECT_EQ(d.Spectrum.Channels[1], 0);
    EXPECT_EQ(d.Spectrum.Channels[2], 1);
    EXPECT_EQ(d.Spectrum.Channels[5], 4);
}

// The range 4094 to 4200 brings 107 counts. Only channels 4094 and 4095 fit below MaxChannels,
// which this test takes to be 4096. Size is capped at MaxChannels, and the 105 counts for channels
// 4096 to 4200 are only tallied in Dropped.
TEST(SpeFile, ChannelsBeyondTheSampleAreCountedNotStored) {
    std::vector<std::string> lines{"$DATA:", "4094 4200"};
    for (int i = 4094; i <= 4200; ++i) {
        lines.push_back("3");
    }
    const TDecoded d = Decode(Join(lines, "\n"));
    EXPECT_EQ(d.Spectrum.Size, MaxChannels);
    EXPECT_EQ(d.Spectrum.Channels[4095], 3);
    EXPECT_EQ(d.Spectrum.Channels[4096], 0);
    EXPECT_EQ(d.Spectrum.Dropped, 4200 - 4096 + 1);
}

// Message is a substring that the error text must contain, not the whole text.
struct TBadCase {
    std::string Name;
    std::vector<std::string> Lines;
    std::string Message;
};

void PrintTo(const TBadCase& c, std::ostream* os) {
    *os << c.Name;
}

class BadForeignTest : public testing::TestWithParam<TBadCase> {};

// Every bad file must raise EConversionError and leave the spectrum and calibration exactly as
// they were. The decoder therefore must not write into either until the whole file has been read
// without error.
TEST_P(BadForeignTest, NamesTheLineAndChangesNothing) {
    const TBadCase& c = GetParam();
    TCalSpectrum spectrum;
    spectrum.Size = 3;
    spectrum.Channels[0] = 42;
    spectrum.Description = "before";
    // Non-zero coefficients, so that any partial write of the calibration would show.
    TFileCalibration calibration{1, 2, 3, 4};
    try {
        DecodeSpectrumText(Join(c.Lines, "\n"), QStringLiteral("f"), '.', spectrum, calibration);
        // Reached only when the decoder returned without raising.
        FAIL() << "no error";
    } catch (const EConversionError& e) {
        // The full message is printed on failure, to show what was said instead.
        EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
    }
    EXPECT_EQ(spectrum.Size, 3);
    EXPECT_EQ(spectrum.Channels[0], 42);
    EXPECT_EQ(spectrum.Description, "before");
    EXPECT_EQ(calibration, (TFileCalibration{1, 2, 3, 4}));
}

// SPE and CSV errors. CsvBothReadingsFit has a first column of 12, 13, 14 and no header, so it
// could be channels or energies rising by 1 keV; the decoder refuses to guess.
// CsvNeitherReadingFits has gaps in the first column without a header naming it as channels; a
// header allows gaps, as the next test shows. CsvMissingEnergy shows a semicolon separator with a
// decimal comma.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadForeignTest,
    testing::Values(
        TBadCase{"NegativeCount", {"$DATA:", "0 1", "5", "-1"}, "f, line 4: the count -1"},
        TBadCase{"TextCount", {"$DATA:", "0 1", "5", "x"}, "f, line 4: 'x' is not a valid"},
        TBadCase{"RangeBackwards", {"$DATA:", "5 1", "5"}, "not a range of channels"},
        TBadCase{"RangeMissing", {"$DATA:", "5"}, "needs a first and a last channel"},
        TBadCase{"NanCoefficient", {"$ENER_FIT:", "nan 1"}, "'nan' is not a valid number"},
        TBadCase{"NegativeLiveTime", {"$MEAS_TIM:", "-5 3"}, "live time"},
        TBadCase{
            "CsvNegativeChannel", {"channel,counts", "0,1", "-1,5"}, "f, line 3: the channel -1"},
        TBadCase{"CsvNegativeCount", {"ch,counts", "0,-5"}, "the count -5"},
        TBadCase{"CsvSecondHeader", {"ch,counts", "0,5", "a,b"}, "line 3"},
        TBadCase{"CsvLiveTimeText", {"# live time (s),soon", "0,5"}, "line 1: 'soon'"},
        TBadCase{"CsvNanCoefficient", {"# energy (keV) of channel,1,nan", "0,5"}, "'nan'"},
        TBadCase{"CsvFiveCoefficients",
                 {"# energy (keV) of channel,1,2,3,4,5", "0,5"},
                 "more than 4 energy coefficients"},
        TBadCase{"CsvBothReadingsFit",
                 {"12,5", "13,7", "14,9"},
                 "f, line 1: the first column may be channel numbers from 12 or energies from "
                 "12 keV"},
        TBadCase{"CsvNeitherReadingFits",
                 {"# from a spreadsheet", "0,5", "1,7", "3,9", "5000,1"},
                 "f, line 5: the first column is neither channel numbers"},
        TBadCase{"CsvFallingEnergy",
                 {"Energy, Data", "0, 5", "3, 7", "2.5, 9"},
                 "f, line 4: the energy 2.5 keV does not rise above the 3 keV"},
        TBadCase{"CsvMissingEnergy",
                 {"Channel;Energy (keV);Counts", "0;1,5;5", "1;;7"},
                 "f, line 3: the energy is missing"},
        TBadCase{"CsvFieldCount", {"Energy, Data", "0, 5", "3, 7, 1"}, "f, line 3: 3 fields"},
        TBadCase{"CsvTwoEnergyColumns",
                 {"E (keV)\tEnergy\tCounts", "0\t0\t5"},
                 "f, line 1: two columns of energy"},
        TBadCase{"CsvChannelNotWhole", {"Channel,Counts", "0,5", "1.5,7"}, "f, line 3: '1.5'"},
        TBadCase{"CsvFourColumns", {"0,1,2,3", "1,2,3,4"}, "f, line 1: 4 columns"}),
    [](const auto& info) { return info.param.Name; });

// The "channel" header allows gaps, and the empty CRLF line is skipped. A space after the comma is
// accepted. Channel 5000 lies beyond MaxChannels, so it adds 1 to Dropped. Size is 4: one past the
// highest stored channel, 3. The file has no live time, so the preset 7 stays.
TEST(CsvFile, ChannelColumnNamedByTheHeaderMayHaveGaps) {
    const TDecoded d = Decode("channel,counts\r\n0,5\r\n1, 7\r\n\r\n3,9\r\n5000,1\r\n");
    ASSERT_EQ(d.Layout, TTextLayout::Csv);
    EXPECT_EQ(d.Spectrum.Size, 4);
    EXPECT_EQ(d.Spectrum.Channels[1], 7);
    EXPECT_EQ(d.Spectrum.Channels[2], 0);
    EXPECT_EQ(d.Spectrum.Channels[3], 9);
    EXPECT_EQ(d.Spectrum.Dropped, 1);
    EXPECT_EQ(d.Spectrum.LifeTime, 7); // the file has none
    EXPECT_EQ(d.Calibration, (TFileCalibration{}));
}

// Every layout below holds the counts 5, 7, 9 (channel 0 empty where the
// channels count from 1).
struct TCsvLayoutCase {
    // Name labels the case in test output. Text is the whole file as decoded.
    std::string Name;
    std::string Text;
    // Counts lists the expected channels in order from channel 0. Its length is the expected Size.
    std::vector<std::int32_t> Counts;
    // Left value-initialised when the layout carries no energies, so all four coefficients are
    // expected to be exactly 0.
    TFileCalibration Calibration{};
};

void PrintTo(const TCsvLayoutCase& c, std::ostream* os) {
    *os << c.Name;
}

class CsvLayoutTest : public testing::TestWithParam<TCsvLayoutCase> {};

// Each layout must be recognised as CSV, give exactly the listed channels, and turn any energy
// column into a calibration that reproduces the energies.
TEST_P(CsvLayoutTest, ReadsCountsAndTheEnergiesAsCalibration) {
    const TCsvLayoutCase& c = GetParam();
    const TDecoded d = Decode(c.Text);
    ASSERT_EQ(d.Layout, TTextLayout::Csv);
    ASSERT_EQ(d.Spectrum.Size, static_cast<std::int32_t>(c.Counts.size()));
    for (std::size_t i = 0; i < c.Counts.size(); ++i) {
        EXPECT_EQ(d.Spectrum.Channels[i], c.Counts[i]) << i;
    }
    // Coefficients the energies do not need are exactly 0: a straight line
    // stays one, which the import inverts exactly.
    for (std::size_t k = 0; k < c.Calibration.size(); ++k) {
        // An expected zero must be exactly zero, not merely close to it.
        if (c.Calibration[k] == 0) {
            EXPECT_EQ(d.Calibration[k], 0) << k;
        } else {
            // Other coefficients only need to agree to a relative 1e-9, since they come from a
            // fit.
            EXPECT_NEAR_REL(d.Calibration[k], c.Calibration[k], 1e-9) << k;
        }
    }
    // EnergyMiss measures how far the calibration misses the file's energies. Every energy column
    // here lies exactly on a polynomial of degree three or less, so the miss must be negligible.
    EXPECT_LT(d.Spectrum.EnergyMiss, 1e-6);
}

// Shared expectation for the layouts whose channels count from 0.
const std::vector<std::int32_t> Counts579{5, 7, 9};

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvLayoutTest,
    testing::Values(
        TCsvLayoutCase{.Name = "CountsOnly", .Text = "5\n7\n9\n", .Counts = Counts579},
        TCsvLayoutCase{
            .Name = "CountsWithHeader", .Text = "Counts\r\n5\r\n7\r\n9\r\n", .Counts = Counts579},
        TCsvLayoutCase{.Name = "ChannelCounts", .Text = "0,5\n1,7\n2,9\n", .Counts = Counts579},
        TCsvLayoutCase{
            .Name = "ChannelCountsFromOne", .Text = "1;5\n2;7\n3;9\n", .Counts = {0, 5, 7, 9}},
        TCsvLayoutCase{.Name = "ChannelCountsTabHeader",
                       .Text = "Channel\tCounts\t\n0\t5\t\n1\t7\t\n2\t9\t\n",
                       .Counts = Counts579},
        TCsvLayoutCase{.Name = "EnergyData",
                       .Text = "Energy, Data\n-12.5, 5\n-9.25, 7\n-6.0, 9\n",
                       .Counts = Counts579,
                       .Calibration = {-12.5, 3.25, 0, 0}},
        TCsvLayoutCase{.Name = "EnergyDataWholeNumbers",
                       .Text = "Energy, Data\n0, 5\n3, 7\n6, 9\n",
                       .Counts = Counts579,
                       .Calibration = {0, 3, 0, 0}},
        TCsvLayoutCase{.Name = "EnergyWithoutHeader",
                       .Text = "0,5\n3,7\n6,9\n",
                       .Counts = Counts579,
                       .Calibration = {0, 3, 0, 0}},
        TCsvLayoutCase{
            .Name = "EnergyQuotedHeaderWithByteOrderMark",
            .Text = "\xEF\xBB\xBF\"Energy\",\"Data\"\r\n\"1.00\",\"5\"\r\n3.01,7\r\n5.04,9\r\n"
                    "7.09,0\r\n",
            .Counts = {5, 7, 9, 0},
            .Calibration = {1, 2, 0.01, 0}},
        TCsvLayoutCase{.Name = "EnergyDecimalCommaSemicolon",
                       .Text = "Energie (keV);Impulse\n-12,5;5\n-9,25;7\n-6;9\n",
                       .Counts = Counts579,
                       .Calibration = {-12.5, 3.25, 0, 0}},
        TCsvLayoutCase{.Name = "EnergyDecimalCommaTab",
                       .Text = "-12,5\t5\n-9,25\t7\n-6,0\t9\n",
                       .Counts = Counts579,
                       .Calibration = {-12.5, 3.25, 0, 0}},
        TCsvLayoutCase{.Name = "ChannelEnergyCounts",
                       .Text = "0,-12.5,5\n1,-9.25,7\n2,-6,9\n",
                       .Counts = Counts579,
                       .Calibration = {-12.5, 3.25, 0, 0}},
        TCsvLayoutCase{
            .Name = "ChannelEnergyCountsTabDecimalComma",
            .Text = "Channel\tEnergy (keV)\tCounts\n1\t-9,25\t5\n2\t-6\t7\n3\t-2,75\t9\n",
            .Counts = {0, 5, 7, 9},
            .Calibration = {-12.5, 3.25, 0, 0}},
        TCsvLayoutCase{.Name = "HeaderNamesMoreColumns",
                       .Text = "Energy;Counts;Uncertainty\n0;5;2,2\n3;7;2,6\n6;9;3\n",
                       .Counts = Counts579,
                       .Calibration = {0, 3, 0, 0}},
        TCsvLayoutCase{
            .Name = "OwnExportWithoutCalibration",
            .Text = "# live time (s),60\r\nChannel,Energy (keV),Counts\r\n0,,5\r\n1,,7\r\n2,,9\r\n",
            .Counts = Counts579},
        // Both readings fit the first column; the header decides.
        TCsvLayoutCase{.Name = "HeaderSaysChannel",
                       .Text = "ch,counts\n1,5\n2,7\n3,9\n",
                       .Counts = {0, 5, 7, 9}},
        TCsvLayoutCase{.Name = "HeaderSaysEnergy",
                       .Text = "keV,counts\n1,5\n2,7\n3,9\n",
                       .Counts = Counts579,
                       .Calibration = {1, 1, 0, 0}}),
    [](const auto& info) { return info.param.Name; });

// The energies 1, 2, 4 and so on to 64 on channels 0 to 6 follow no cubic. The fit therefore uses
// a non-zero cubic term and still misses by more than 0.1.
TEST(CsvFile, EnergiesNoCubicFollowsAreFittedAndTheMissMeasured) {
    const TDecoded d = Decode("Energy,Counts\n1,1\n2,1\n4,1\n8,1\n16,1\n32,1\n64,1\n");
    ASSERT_EQ(d.Layout, TTextLayout::Csv);
    EXPECT_NE(d.Calibration[3], 0);
    EXPECT_GT(d.Spectrum.EnergyMiss, 0.1);
    // The next file read into the same spectrum starts without it.
    TCalSpectrum again = d.Spectrum;
    TFileCalibration calibration{};
    // An SPE file has no energy column to miss, and the decoder must clear EnergyMiss to 0.
    DecodeSpectrumText("$DATA:\n0 0\n1\n", QStringLiteral("f.spe"), '.', again, calibration);
    EXPECT_EQ(again.EnergyMiss, 0);
    // The exact coefficients of our own comment line win over the rounded column.
    const TDecoded own =
        Decode("# energy (keV) of channel,0.5,3.0000001\nChannel,Energy (keV),Counts\n"
               "0,0.5,5\n1,3.5,7\n");
    EXPECT_EQ(own.Calibration, (TFileCalibration{0.5, 3.0000001, 0, 0}));
}

// Comment lines start with "#", and the key is the first field. Live time 3600.4 s becomes 3600.
// The description keeps its own comma, so every field after the key is joined back together. A
// comment line with an unknown key is ignored, and its line still counts toward line numbers.
TEST(CsvFile, CommentLinesCarryLiveTimeStartCalibrationAndDescription) {
    const TDecoded d = Decode("# live time (s),3600.4\r\n# start,2026-03-04T05:06:07\r\n"
                              "# energy (keV) of channel,-12.5,3.25,1e-05\r\n"
                              "# serial number,812\r\n# description,Soil, field 4\r\n"
                              "# a note of another program\r\nchannel,counts\r\n0,5\r\n1,7\r\n");
    ASSERT_EQ(d.Layout, TTextLayout::Csv);
    EXPECT_EQ(d.Spectrum.Size, 2);
    EXPECT_EQ(d.Spectrum.Channels[1], 7);
    EXPECT_EQ(d.Spectrum.LifeTime, 3600);
    EXPECT_EQ(d.Spectrum.Start, "2026-03-04T05:06:07");
    EXPECT_EQ(d.Spectrum.Description, "Soil, field 4, started 2026-03-04T05:06:07");
    EXPECT_EQ(d.Calibration, (TFileCalibration{-12.5, 3.25, 1e-05, 0}));
    // -1 marks a serial number or sample ID that the file does not give.
    EXPECT_EQ(d.Spectrum.SerialNumber, 812);
    EXPECT_EQ(d.Spectrum.SampleID, -1); // not named
    // A serial number that is not a word is passed over.
    EXPECT_EQ(Decode("# serial number,NAI-77\n0,5\n").Spectrum.SerialNumber, -1);
    EXPECT_EQ(Decode("# serial number,65536\n0,5\n").Spectrum.SerialNumber, -1);
    // Comment lines alone are no spectrum.
    EXPECT_EQ(Decode("# live time (s),5\n# x,y\n").Layout, TTextLayout::Unrecognised);
}

// Lines with separators but no numbers are not taken for CSV. A line starting with "$" that is no
// known SPE key is not taken for SPE either. Both give Unrecognised rather than an error.
TEST(CsvFile, TextWithCommasButNoNumbersIsNotCsv) {
    EXPECT_EQ(Decode("a,b\nc,d\n").Layout, TTextLayout::Unrecognised);
    EXPECT_EQ(Decode("a,b").Layout, TTextLayout::Unrecognised);
    EXPECT_EQ(Decode("$not a key\n1\n").Layout, TTextLayout::Unrecognised);
}

// --- N42-2012 -------------------------------------------------------------------

const std::string N42Head = "<?xml version=\"1.0\"?>\n"
                            "<RadInstrumentData xmlns=\"http://physics.nist.gov/N42/2011/N42\">\n"
                            " <RadInstrumentInformation id=\"i\">\n"
                            "  <RadInstrumentIdentifier>1042</RadInstrumentIdentifier>\n"
                            " </RadInstrumentInformation>\n"
                            " <EnergyCalibration id=\"ec1\">\n"
                            "  <CoefficientValues>-12 3 0.0001</CoefficientValues>\n"
                            " </EnergyCalibration>\n";

// One RadMeasurement of a given class code. Real time is 610 s and live time 600.4 s, both in PT…S
// duration form. Its Spectrum refers to the calibration "ec1" in N42Head. compressionCode is
// written only when one is given.
std::string N42Measurement(const std::string& id, const std::string& kind, const std::string& data,
                           const std::string& compression = {}) {
    return " <RadMeasurement id=\"" + id + "\">\n  <MeasurementClassCode>" + kind +
           "</MeasurementClassCode>\n  <StartDateTime>2026-12-01T08:00:00Z</StartDateTime>\n"
           "  <RealTimeDuration>PT610S</RealTimeDuration>\n"
           "  <Spectrum id=\"s" +
           id +
           "\" energyCalibrationReference=\"ec1\">\n"
           "   <LiveTimeDuration>PT600.4S</LiveTimeDuration>\n   <ChannelData" +
           (compression.empty() ? "" : " compressionCode=\"" + compression + "\"") + ">" + data +
           "</ChannelData>\n  </Spectrum>\n </RadMeasurement>\n";
}

// The background comes first, so the first foreground, "fg", is taken. In CountedZeroes form, "5 0
// 3 7" means 5, then a 0 followed by 3 zero channels, then 7. That gives 5 0 0 0 7 and Size 5.
// Live time 600.4 becomes 600. The calibration comes from the referenced EnergyCalibration. The
// description counts all three measurements.
TEST(N42File, TakesTheFirstForegroundMeasurementAndSaysWhich) {
    const std::string text = N42Head + N42Measurement("bg", "Background", "9 9 9") +
                             N42Measurement("fg", "Foreground", "5 0 3 7", "CountedZeroes") +
                             N42Measurement("fg2", "Foreground", "1 1") + "</RadInstrumentData>\n";
    const TDecoded d = Decode(text);
    ASSERT_EQ(d.Layout, TTextLayout::N42);
    EXPECT_EQ(d.Spectrum.Size, 5);
    EXPECT_EQ(d.Spectrum.Channels[0], 5);
    EXPECT_EQ(d.Spectrum.Channels[3], 0);
    EXPECT_EQ(d.Spectrum.Channels[4], 7);
    EXPECT_EQ(d.Spectrum.LifeTime, 600);
    EXPECT_EQ(d.Calibration, (TFileCalibration{-12, 3, 0.0001, 0}));
    EXPECT_EQ(d.Spectrum.Description,
              "N42 measurement 2 of 3 (fg), foreground, started 2026-12-01T08:00:00Z");
    // The serial number is taken from RadInstrumentIdentifier.
    EXPECT_EQ(d.Spectrum.SerialNumber, 1042);
}

// The remark's line break and indentation collapse to one space. The remark follows the class
// after ": " and comes before the start.
TEST(N42File, RemarkOfTheSpectrumGoesIntoTheDescription) {
    std::string text = N42Measurement("fg", "Foreground", "1 2");
    text.insert(text.find("   <LiveTimeDuration>"), "   <Remark>Soil,\n  field 4</Remark>\n");
    const TDecoded d = Decode(N42Head + text + "</RadInstrumentData>");
    EXPECT_EQ(d.Spectrum.Description,
              "N42 measurement 1 of 1 (fg), foreground: Soil, field 4, started "
              "2026-12-01T08:00:00Z");
}

// "7 0 4094 5" stores 7 in channel 0, fills channels 1 to 4094 with zeros, and stores 5 in channel
// 4095. The three runs of a billion zeros and the final 6 would make Dropped 3000000001, which
// does not fit in 32 bits, so it stops at 2147483647. Each run must be skipped in one step, not
// channel by channel.
TEST(N42File, CountedZeroesBeyondTheSampleAreCountedNotStored) {
    // Three runs of a billion zeroes: counted at once, the count held at 2^31 - 1.
    const TDecoded d = Decode(N42Head +
                              N42Measurement("fg", "Foreground",
                                             "7 0 4094 5 0 1000000000 0 "
                                             "1000000000 0 1000000000 6",
                                             "CountedZeroes") +
                              "</RadInstrumentData>");
    ASSERT_EQ(d.Layout, TTextLayout::N42);
    EXPECT_EQ(d.Spectrum.Size, MaxChannels);
    EXPECT_EQ(d.Spectrum.Channels[0], 7);
    EXPECT_EQ(d.Spectrum.Channels[4095], 5);
    EXPECT_EQ(d.Spectrum.Dropped, 2147483647);
}

// bg2 and fg2 hold counts that are not numbers. They raise nothing, which shows that only the
// chosen measurement's counts are parsed. All four measurements are still counted in the
// description.
TEST(N42File, MeasurementsThatCannotBeChosenAreCountedNotRead) {
    // Once a foreground is chosen, later spectra are not read (their bad
    // counts raise nothing); so are those of later non-foreground ones.
    const TDecoded d = Decode(N42Head + N42Measurement("bg", "Background", "1 1") +
                              N42Measurement("bg2", "Background", "x") +
                              N42Measurement("fg", "Foreground", "3 4") +
                              N42Measurement("fg2", "Foreground", "y") + "</RadInstrumentData>");
    ASSERT_EQ(d.Layout, TTextLayout::N42);
    EXPECT_EQ(d.Spectrum.Channels[1], 4);
    EXPECT_EQ(d.Spectrum.Description.substr(0, 28), "N42 measurement 3 of 4 (fg),");
}

// With no foreground the first measurement is read, here "4 4", so Size is 2.
TEST(N42File, WithoutForegroundTakesTheFirstMeasurement) {
    const TDecoded d = Decode(N42Head + N42Measurement("a", "Background", "4 4") +
                              N42Measurement("b", "Calibration", "1") + "</RadInstrumentData>");
    ASSERT_EQ(d.Layout, TTextLayout::N42);
    EXPECT_EQ(d.Spectrum.Size, 2);
    EXPECT_EQ(d.Spectrum.Channels[1], 4);
}

// Long runs of plain counts are read from the file's bytes while the XML
// reader passes over them. Whatever surrounds them, the result and every
// error must be those of the same file with an empty comment in the element
// ('@' marks its place), which the XML reader reads in full.
struct TLongN42Case {
    // Text holds exactly one "@", in the ChannelData element.
    std::string Name;
    std::string Text;
    std::string Error = {};     // part of the expected error; empty: read without one
    std::string Described = {}; // part of the expected description
};

void PrintTo(const TLongN42Case& c, std::ostream* os) {
    *os << c.Name;
}

class LongN42Test : public testing::TestWithParam<TLongN42Case> {};

// 4096 counts (those of channel i are i * 37 % 100000), 16 to a line.
std::string LongCounts(const std::string& lineEnd) {
    std::string text = lineEnd;
    for (int i = 0; i < 4096; ++i) {
        text += std::to_string(i * 37 % 100000) + ((i + 1) % 16 == 0 ? lineEnd : " ");
    }
    return text;
}

// The "@" goes right after the counts, inside ChannelData. The after text goes between the end of
// ChannelData and the end of Spectrum.
std::string LongN42(const std::string& before, const std::string& data,
                    const std::string& after = {}) {
    std::string text = N42Head + before + N42Measurement("fg", "Foreground", data + "@");
    text.insert(text.find("  </Spectrum>"), after);
    return text + "</RadInstrumentData>\n";
}

// Each case is decoded twice. One text simply drops the "@". The other puts an empty XML comment
// in its place, which makes the XML reader read the element in full. Result and error text, line
// numbers included, must be identical.
TEST_P(LongN42Test, ReadsWhatTheXmlReaderReads) {
    const TLongN42Case& c = GetParam();
    std::string plain = c.Text;
    std::string reference = c.Text;
    plain.erase(plain.find('@'), 1);
    reference.replace(reference.find('@'), 1, "<!---->");
    // Catches the conversion error so both decodes run. It records the message and returns a
    // TDecoded with no layout.
    const auto outcome = [](const std::string& text, std::string& error) {
        try {
            return Decode(text);
        } catch (const EConversionError& e) {
            error = e.what();
            return TDecoded{};
        }
    };
    std::string plainError;
    std::string referenceError;
    const TDecoded d = outcome(plain, plainError);
    const TDecoded r = outcome(reference, referenceError);
    EXPECT_EQ(plainError, referenceError);
    // For an error case only the equal messages and the expected substring are checked.
    if (!c.Error.empty()) {
        EXPECT_NE(plainError.find(c.Error), std::string::npos) << plainError;
        return;
    }
    ASSERT_EQ(plainError, "");
    ASSERT_EQ(d.Layout, TTextLayout::N42);
    EXPECT_EQ(d.Spectrum.Size, r.Spectrum.Size);
    EXPECT_EQ(d.Spectrum.Channels, r.Spectrum.Channels);
    EXPECT_EQ(d.Spectrum.Dropped, r.Spectrum.Dropped);
    EXPECT_EQ(d.Spectrum.LifeTime, r.Spectrum.LifeTime);
    EXPECT_EQ(d.Spectrum.Description, r.Spectrum.Description);
    EXPECT_EQ(d.Calibration, r.Calibration);
    // 4096 counts fill exactly MaxChannels.
    EXPECT_EQ(d.Spectrum.Size, 4096);
    EXPECT_NE(d.Spectrum.Description.find(c.Described), std::string::npos)
        << d.Spectrum.Description;
}

INSTANTIATE_TEST_SUITE_P(
    N42, LongN42Test,
    testing::Values(TLongN42Case{"CrLfLines", LongN42("", LongCounts("\r\n"))},
                    TLongN42Case{"PrefixedElement",
                                 [] {
                                     std::string t = LongN42("", LongCounts("\n"));
                                     t.replace(t.find("<ChannelData>"), 13,
                                               "<n:ChannelData xmlns:n=\"urn:x\">");
                                     t.replace(t.find("</ChannelData>"), 14, "</n:ChannelData>");
                                     return t;
                                 }()},
                    TLongN42Case{"ByteOrderMarkAndUtf8Before",
                                 "\xEF\xBB\xBF" + LongN42(" <Remark>B\xC3\xB6"
                                                          "den \xF0\x9F\x8C\xB1 "
                                                          "\xE2\x80\x94</Remark>\n",
                                                          LongCounts("\n"))},
                    TLongN42Case{"Latin1Declared",
                                 [] {
                                     std::string t = LongN42(" <Remark>B\xF6"
                                                             "den</Remark>\n",
                                                             LongCounts("\n"));
                                     t.replace(0, 21,
                                               "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
                                     return t;
                                 }()},
                    // Counts-like text elsewhere before the element.
                    TLongN42Case{
                        "CountsInACommentFirst",
                        LongN42(" <!-- <ChannelData>" + LongCounts("\n") + "</ChannelData> -->\n",
                                LongCounts("\n"))},
                    TLongN42Case{"CountsInARemarkFirst",
                                 [] {
                                     // The remark's CDATA holds a ChannelData start tag and
                                     // counts, which must not be taken for the counts. Instead its
                                     // text ends up in the description, with line breaks
                                     // collapsed.
                                     std::string t = LongN42("", LongCounts("\n"));
                                     t.insert(t.find("   <LiveTimeDuration>"),
                                              "<Remark><![CDATA[<ChannelData>" + LongCounts("\n") +
                                                  "</x>]]></Remark>");
                                     return t;
                                 }(),
                                 "", "<ChannelData> 0 37 74 111"},
                    TLongN42Case{"CountedZeroes",
                                 [] {
                                     // The counts are read as CountedZeroes data, so each 0 in
                                     // them is followed by a run length, and the leading "0 30"
                                     // adds a run of 30 zeros. Only the agreement with the
                                     // reference is checked.
                                     std::string t = LongN42("", "0 30 " + LongCounts("\n"));
                                     t.replace(t.find("<ChannelData>"), 13,
                                               "<ChannelData compressionCode=\"CountedZeroes\">");
                                     return t;
                                 }()},
                    // Errors within and after the counts name the same lines.
                    TLongN42Case{"CountTooLarge", LongN42("", LongCounts("\r\n") + "99999999999\n"),
                                 "'99999999999' is not a count"},
                    TLongN42Case{"MalformedAfter", LongN42("", LongCounts("\r\n"), "\n\n<a></b>\n"),
                                 "line 275"},
                    TLongN42Case{"WrongEndTag",
                                 [] {
                                     std::string t = LongN42("", LongCounts("\n"));
                                     t.replace(t.find("</ChannelData>"), 14, "</ChannelDatum>");
                                     return t;
                                 }(),
                                 "line 272"}),
    [](const auto& info) { return info.param.Name; });

// N42 errors. BadDuration gives live time without PT…S duration form. DeepNesting opens 100
// elements against a limit of 64. In EntityExpansion each entity repeats the one below it 16
// times, so the three references to "e" would expand to millions of characters; only an error
// naming a line is required.
INSTANTIATE_TEST_SUITE_P(
    N42, BadForeignTest,
    testing::Values(
        TBadCase{
            "Malformed", {"<?xml version=\"1.0\"?>", "<RadInstrumentData>", "<a></b>"}, "line 3"},
        TBadCase{"WrongRoot", {"<?xml version=\"1.0\"?>", "<html/>"}, "not RadInstrumentData"},
        TBadCase{"NoSpectrum", {"<RadInstrumentData/>"}, "no measurement with a spectrum"},
        TBadCase{"NegativeCount",
                 {N42Head + N42Measurement("a", "Foreground", "1 -2") + "</RadInstrumentData>"},
                 "'-2' is not a count"},
        TBadCase{"BadDuration",
                 {"<RadInstrumentData><RadMeasurement><Spectrum><LiveTimeDuration>600"
                  "</LiveTimeDuration></Spectrum></RadMeasurement></RadInstrumentData>"},
                 "'600' is not a duration"},
        TBadCase{"DeepNesting",
                 {"<RadInstrumentData>" +
                  [] {
                      // Opening tags only; the nesting limit must trip before the missing end tags
                      // matter.
                      std::string deep;
                      for (int i = 0; i < 100; ++i) {
                          deep += "<x>";
                      }
                      return deep;
                  }()},
                 "nested more than 64 deep"},
        TBadCase{"EntityExpansion",
                 {"<?xml version=\"1.0\"?>",
                  "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
                  "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                  "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                  "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                  "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]>",
                  "<RadInstrumentData><RadMeasurement><Spectrum><ChannelData>&e;&e;&e;"
                  "</ChannelData></Spectrum></RadMeasurement></RadInstrumentData>"},
                 "f, line"}),
    [](const auto& info) { return info.param.Name; });

// --- Measurement start -------------------------------------------------------

struct TStartCase {
    std::string Name;
    std::string Text;
    std::string Expected;
};

void PrintTo(const TStartCase& c, std::ostream* os) {
    *os << c.Name;
}

class MeasurementStart : public testing::TestWithParam<TStartCase> {};

// MeasurementStartText trims surrounding spaces. It keeps an ISO date and time with an optional Z,
// fraction or offset, and returns it unchanged. It returns an empty string for a day its month
// lacks, hour 24, an offset of 15 hours, a date without a time, and plain text.
TEST_P(MeasurementStart, AcceptsDatesAndTimesThatExist) {
    EXPECT_EQ(MeasurementStartText(GetParam().Text), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MeasurementStart,
    testing::Values(TStartCase{"WallClock", " 2016-05-18T11:55:14 ", "2016-05-18T11:55:14"},
                    TStartCase{"Utc", "2026-12-01T08:00:00Z", "2026-12-01T08:00:00Z"},
                    TStartCase{"OffsetAndFraction", "2026-12-01T08:00:00.25+01:00",
                               "2026-12-01T08:00:00.25+01:00"},
                    TStartCase{"LeapDay", "2024-02-29T00:00:00", "2024-02-29T00:00:00"},
                    TStartCase{"NoLeapDay", "2023-02-29T00:00:00", ""},
                    TStartCase{"Hour24", "2023-02-01T24:00:00", ""},
                    TStartCase{"OffsetTooLarge", "2023-02-01T10:00:00+15:00", ""},
                    TStartCase{"DateOnly", "2023-02-01", ""}, TStartCase{"Text", "yesterday", ""}),
    [](const auto& info) { return info.param.Name; });

// A 300-character description is cut to MaxCommentLength, yet the start can still be found in what
// remains. An empty description gives just "started" and the start. An empty start leaves the
// description unchanged. A description that already names the start is not given it again.
// MeasurementStartOfComment finds "started " followed by a valid time anywhere in the text, and
// returns an empty string when what follows is no time.
TEST(MeasurementStartInComment, KeptWhenTheDescriptionIsCutAndNamedOnce) {
    const std::string start = "2016-05-18T11:55:14";
    const std::string long_(300, 'x');
    const std::string d = DescriptionWithStart(long_, start);
    EXPECT_EQ(d.size(), std::size_t{MaxCommentLength});
    EXPECT_EQ(MeasurementStartOfComment(d), start);
    EXPECT_EQ(DescriptionWithStart("", start), "started " + start);
    EXPECT_EQ(DescriptionWithStart("Soil", ""), "Soil");
    // A description naming the start already is not given it twice.
    EXPECT_EQ(DescriptionWithStart("Soil, started " + start, start), "Soil, started " + start);
    EXPECT_EQ(MeasurementStartOfComment("Soil, started 2016-05-18T11:55:14, field 4"), start);
    EXPECT_EQ(MeasurementStartOfComment("started soon"), "");
    EXPECT_EQ(MeasurementStartOfComment("Soil"), "");
}

} // namespace
