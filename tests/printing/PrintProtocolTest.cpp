// The printed page: the layout's geometry and what each step writes where
// (caught by a paint device that records every text and dot). Pixels and the
// PDF are in PrintOutputTest.cpp.
#include "printing/PrintProtocol.h"

#include "PrintJobs.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextItem>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The page needs fonts, so the tests run in a GUI application (offscreen).
class GuiEnvironment : public ::testing::Environment {
public:
    // Runs once before any test and reuses an application made elsewhere. The platform variable is
    // set first because it only takes effect when the application is constructed.
    void SetUp() override {
        if (!QGuiApplication::instance()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            App = std::make_unique<QGuiApplication>(Argc, Argv);
        }
    }
    // Before the program's static objects go.
    void TearDown() override { App.reset(); }

private:
    // QGuiApplication keeps references to argc and argv, so they are members that live as long as
    // App. argv needs writable characters, hence the Name array.
    int Argc = 1;
    char Name[8] = "printer";
    char* Argv[2] = {Name, nullptr};
    std::unique_ptr<QGuiApplication> App;
};
// Registered during static initialisation. googletest takes ownership of the environment and calls
// SetUp before the first test.
const auto* const Gui = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

// --- Geometry -----------------------------------------------------------------

TEST(PrintLayout, A4At600DotsPerInchGivesTheFrameAndBlocks) {
    const TPrintFrame f = PrintFrame(false, 4960, 7016);
    EXPECT_EQ(f.X0, 496);
    EXPECT_EQ(f.Y0, 175);
    EXPECT_EQ(f.W, 4216);
    EXPECT_EQ(f.H, 6665);
    EXPECT_EQ(SpectrumRect(false, f), QRect(496, 1175, 4216, 1000));
    EXPECT_EQ(HeaderRect(false, f), QRect(496, 175, 4216, 666)); // 666.5 rounds to even
    // The results block runs from y 5507 to 6507 and is 1000 pixels high.
    EXPECT_EQ(ResultsRect(false, f), QRect(496, 175 + 5332, 4216, 6332 - 5332));

    // The label in a band at the top, as wide as the sheet and half as high.
    const TPrintFrame l = PrintFrame(true, 4960, 7016);
    // The label frame has no margins.
    EXPECT_EQ(l.X0, 0);
    EXPECT_EQ(l.Y0, 0);
    EXPECT_EQ(l.W, 4960);
    // 4960 / 2 = 2480: half the width, which is below the page height of 7016.
    EXPECT_EQ(l.H, 2480);
    EXPECT_EQ(HeaderRect(true, l), QRect(0, 0, 4960, 322));
    EXPECT_EQ(SpectrumRect(true, l), QRect(0, 496, 4960, 1116 - 496));
    // The results end at 2356, 124 pixels above the band's bottom at 2480.
    EXPECT_EQ(ResultsRect(true, l), QRect(0, 1116, 4960, 2356 - 1116));
}

struct TLabelFrameCase {
    const char* Name;
    QSize Page;
    TPrintFrame Expected;
};

void PrintTo(const TLabelFrameCase& c, std::ostream* os) {
    *os << c.Name;
}

class LabelFrames : public ::testing::TestWithParam<TLabelFrameCase> {};

// The label takes the whole width and at most half of it as height.
TEST_P(LabelFrames, WholeWidthAtMostHalfAsHigh) {
    const TLabelFrameCase& c = GetParam();
    // The page height only limits the frame when it is less than half the width.
    const TPrintFrame f = PrintFrame(true, c.Page.width(), c.Page.height());
    EXPECT_EQ(QRect(f.X0, f.Y0, f.W, f.H),
              QRect(c.Expected.X0, c.Expected.Y0, c.Expected.W, c.Expected.H));
}

// Expected heights follow min(height, width / 2) with integer division. 2399 / 2 = 1199 falls
// below 1200. 1465 / 2 = 732 exceeds 685, so the sheet's 685 stays. A square of 100 gives 50.
INSTANTIATE_TEST_SUITE_P(
    , LabelFrames,
    ::testing::Values(
        // 4 x 2 inches at 600 dpi: the whole sheet, as the label was made for.
        TLabelFrameCase{"TwiceAsWide", QSize(2400, 1200), {0, 0, 2400, 1200}},
        // 62 x 29 mm: wider than twice its height, the whole sheet.
        TLabelFrameCase{"WiderThanTwice", QSize(1465, 685), {0, 0, 1465, 685}},
        TLabelFrameCase{"OneShortOfTwice", QSize(2399, 1200), {0, 0, 2399, 1199}},
        TLabelFrameCase{"LetterBand", QSize(5100, 6600), {0, 0, 5100, 2550}},
        TLabelFrameCase{"LandscapeA4Band", QSize(7016, 4960), {0, 0, 7016, 3508}},
        TLabelFrameCase{"Square", QSize(100, 100), {0, 0, 100, 50}}),
    [](const auto& info) { return info.param.Name; });

struct TSheetTextCase {
    const char* Name;
    const char* Text;
    // The decimal separator the sizes must use. A point under a comma separator is refused.
    char Separator;
    QSizeF Millimetres; // empty: refused
};

void PrintTo(const TSheetTextCase& c, std::ostream* os) {
    *os << c.Name;
}

class SheetTexts : public ::testing::TestWithParam<TSheetTextCase> {};

TEST_P(SheetTexts, NamedOrMeasuredInMillimetres) {
    const TSheetTextCase& c = GetParam();
    const std::optional<QPageSize> sheet = SheetFromText(QString::fromUtf8(c.Text), c.Separator);
    // QSizeF() is -1 by -1, so isEmpty marks the cases that must be refused.
    ASSERT_EQ(sheet.has_value(), !c.Millimetres.isEmpty());
    if (sheet) {
        EXPECT_NEAR(sheet->size(QPageSize::Millimeter).width(), c.Millimetres.width(), 0.01);
        EXPECT_NEAR(sheet->size(QPageSize::Millimeter).height(), c.Millimetres.height(), 0.01);
    }
}

// Accepted: the names A4 and Letter in any letter case, and width x height in mm with x or X and
// the given separator, each side from 5 to 1000 mm. 4.9 and 1000.1 fall outside that range.
INSTANTIATE_TEST_SUITE_P(
    , SheetTexts,
    ::testing::Values(TSheetTextCase{"A4", "A4", '.', QSizeF(210, 297)},
                      TSheetTextCase{"LetterInLowerCase", "letter", '.', QSizeF(215.9, 279.4)},
                      TSheetTextCase{"Label", "62x29mm", '.', QSizeF(62, 29)},
                      TSheetTextCase{"Decimals", "101.6X50.8mm", '.', QSizeF(101.6, 50.8)},
                      TSheetTextCase{"OddSeparator", "101?6x50?8mm", '?', QSizeF(101.6, 50.8)},
                      TSheetTextCase{"SmallestAndLargest", "5x1000mm", '.', QSizeF(5, 1000)},
                      TSheetTextCase{"PointWithOtherSeparator", "101.6x50mm", ',', QSizeF()},
                      TSheetTextCase{"OtherName", "A5", '.', QSizeF()},
                      TSheetTextCase{"NoUnit", "62x29", '.', QSizeF()},
                      TSheetTextCase{"Inches", "4x2in", '.', QSizeF()},
                      TSheetTextCase{"OneSide", "62mm", '.', QSizeF()},
                      TSheetTextCase{"ThreeSides", "62x29x3mm", '.', QSizeF()},
                      TSheetTextCase{"TooSmall", "4.9x29mm", '.', QSizeF()},
                      TSheetTextCase{"TooLarge", "62x1000.1mm", '.', QSizeF()},
                      TSheetTextCase{"Empty", "", '.', QSizeF()}),
    [](const auto& info) { return info.param.Name; });

TEST(PrintLayout, LabelSheetIsFourByTwoInchesLandscape) {
    const QSizeF inches = LabelSheet().size(QPageSize::Inch);
    EXPECT_DOUBLE_EQ(inches.width(), 4);
    EXPECT_DOUBLE_EQ(inches.height(), 2);
    const QByteArray pdf = PrintToPdfBytes(MakeJob(1), true, 600, LabelSheet());
    // 288 x 144 points is 4 x 2 inches at 72 points per inch, so the PDF page is exactly the
    // sheet.
    EXPECT_TRUE(pdf.contains("/MediaBox [0 0 288.000000 144.000000]"));
}

TEST(PrintLayout, PdfPageIsTheWholeSheet) {
    // The protocol is rendered straight to bytes, with no file written.
    const QByteArray pdf = PrintToPdfBytes(MakeJob(1), false, 600, QPageSize(QPageSize::A4));
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // 595 x 842 points: A4 without margins, which is 4960 x 7016 pixels at 600 dpi.
    EXPECT_TRUE(pdf.contains("/MediaBox [0 0 595.000000 842.000000]"))
        << pdf.left(2000).toStdString();
}

struct TTileCase {
    const char* Name;
    int Count, Index;
    QRect Expected;
};

void PrintTo(const TTileCase& c, std::ostream* os) {
    *os << c.Name;
}

class PrintTiles : public ::testing::TestWithParam<TTileCase> {};

// A4 at 600 dpi: gap 105, tile width 975, vertical gap 333, band 2666 from y 2508.
TEST_P(PrintTiles, TileRectangles) {
    const TTileCase& c = GetParam();
    const TPrintFrame f = PrintFrame(false, 4960, 7016);
    // Preset to a marker rectangle, so the out-of-range cases can show that TileRect leaves it
    // untouched.
    QRect rect(1, 2, 3, 4);
    TileRect(f, c.Count, c.Index, rect);
    EXPECT_EQ(rect, c.Expected);
}

// Columns step 975 + 105 = 1080. With sixteen peaks, rows step 416 + 333 = 749, and four rows take
// 4 * 416 + 3 * 333 = 2663 of the 2666 band. One to three peaks get tiles 1166 high.
INSTANTIATE_TEST_SUITE_P(
    , PrintTiles,
    ::testing::Values(
        TTileCase{"OnePeakStillTwoRows", 1, 0, QRect(496, 2508, 975, 1166)},
        TTileCase{"ThreePeaksThirdColumn", 3, 2, QRect(496 + 2 * 1080, 2508, 975, 1166)},
        TTileCase{"SixteenPeaksFirstOfSecondRow", 16, 4, QRect(496, 2508 + 749, 975, 416)},
        TTileCase{"SixteenPeaksLast", 16, 15, QRect(496 + 3 * 1080, 2508 + 3 * 749, 975, 416)},
        TTileCase{"IndexBeyondCountLeavesRect", 3, 3, QRect(1, 2, 3, 4)},
        TTileCase{"NegativeIndexLeavesRect", 3, -1, QRect(1, 2, 3, 4)}),
    [](const auto& info) { return info.param.Name; });

TEST(PrintLayout, CaptionsAndLines) {
    // Caption is the line's name followed by its energy in keV in parentheses.
    EXPECT_EQ(PeakCaption(PeakLine("Cs-137", 662)), "Cs-137 (662 keV)");
    TSampleParameter p{};
    p.SerialNumber = 1203;
    p.Weight = 0.5f;
    p.SampleInterval = 3600;
    p.SampleID = 42;
    EXPECT_EQ(SampleLineText(p),
              "Zel Korda SN: 1203, Sample Weight: 0.5 kg, Sample Time: 3600 sec., ID: 42");
    p.Weight = 1.23456f;
    // The weight is rounded to three decimals, so 1.23456 gives 1.235. The separator argument
    // replaces the point.
    EXPECT_TRUE(SampleLineText(p).contains("Weight: 1.235 kg"));
    EXPECT_TRUE(SampleLineText(p, ',').contains("Weight: 1,235 kg"));
    EXPECT_EQ(TileStatusText(0, {1, 2, 1234.5f}), "1234 counts"); // halves to even
    EXPECT_EQ(TileStatusText(100, {0, 0, 0}), "0 counts");
    // Code 3 replaces the count with its message.
    EXPECT_EQ(TileStatusText(3, {1, 2, 1234}), "No inflection point found!");
    // A NaN count prints as 0.
    EXPECT_EQ(TileStatusText(0, {0, 0, std::numeric_limits<float>::quiet_NaN()}), "0 counts");
}

// --- What the page writes where ---------------------------------------------

TEST(PrintPage, ProtocolOfSixteenPeaksUsesFourRowsAndBothHalvesOfTheTable) {
    TRecordingDevice device(A4At600);
    const TRecordingEngine& e = Record(device, MakeJob(16), false);
    const TPrintFrame f = PrintFrame(false, 4960, 7016);
    const QRect results = ResultsRect(false, f);
    // The results block is 1000 high, so rh = 125 per table row, fh = Round(75) = 75 and d =
    // Round(50) = 50.
    const int rh = results.height() / 8, fh = int(std::lround(0.6 * rh));
    const int d = int(std::lround(0.05 * results.height()));

    // Each caption twice: above its tile (with a dot right of it) and in the table.
    for (int i = 0; i < 16; ++i) {
        // A fresh job each time gives the same captions, because MakeState sets fixed values.
        const QString caption = PeakCaption(MakeJob(16).Run.WorkingCopy.PeakList.Peak[i]);
        std::vector<QPoint> at;
        for (const TWrittenText& t : e.Texts)
            if (t.Text == caption)
                at.push_back(t.Baseline);
        // The tile caption is written before the table's, so at[0] is the tile and at[1] the
        // table.
        ASSERT_EQ(at.size(), 2u) << caption.toStdString();
        QRect tile;
        TileRect(f, 16, i, tile);
        EXPECT_EQ(at[0].x(), tile.left());
        EXPECT_LT(at[0].y(), tile.top());
        // Table columns start 2 % and 52 % across the 4216-pixel results block: 496 + 84 = 580 and
        // 496 + 2192 = 2688.
        const int column = i < 8 ? results.left() + int(std::lround(0.02 * results.width()))
                                 : results.left() + int(std::lround(0.52 * results.width()));
        // The caption leaves 1.5 d = 75 pixels after the column start, where the dot goes.
        EXPECT_EQ(at[1].x(), column + int(std::lround(1.5 * d)));
        // Peak i falls in table row i mod 8; the first eight peaks use the left column.
        EXPECT_GT(at[1].y(), results.top() + (i % 8) * rh);
        EXPECT_LE(at[1].y(), results.top() + (i % 8 + 1) * rh);
    }
    // 16 tile dots as high as the caption, 16 table dots of size d, in peak colours.
    ASSERT_EQ(e.Dots.size(), 32u);
    // The first dot recorded is peak 0's tile dot, in peak 0's colour.
    EXPECT_EQ(e.Dots[0].Fill, QColor(Qt::red));
    int tableDots = 0;
    for (const TDrawnDot& dot : e.Dots)
        tableDots += (dot.Rect.width() == d && results.contains(dot.Rect)) ? 1 : 0;
    EXPECT_EQ(tableDots, 16);
    // The last dot drawn is peak 15's table dot, at the start of the right column, 2688.
    EXPECT_EQ(e.Dots.back().Rect.left(), results.left() + int(std::lround(0.52 * results.width())));

    const TWrittenText* footer = Find(e, FooterText(MakeJob(16)));
    ASSERT_NE(footer, nullptr);
    EXPECT_TRUE(footer->Text.endsWith(", File: soil.vtb"));
    // Either form of the hour is accepted, since the time format may or may not pad it.
    EXPECT_TRUE(footer->Text.contains("9:30:15") || footer->Text.contains("09:30:15"));
    EXPECT_LE(footer->Baseline.y(), f.Y0 + f.H);
    EXPECT_TRUE(footer->Bold);
    const TWrittenText* line =
        Find(e, SampleLineText(MakeJob(16).Run.WorkingCopy.Sample.Parameter));
    ASSERT_NE(line, nullptr);
    // The sample line starts at the frame's left edge and sits above the spectrum, which begins at
    // 1175.
    EXPECT_EQ(line->Baseline.x(), 496);
    EXPECT_LT(line->Baseline.y(), 1175);
    EXPECT_NE(Find(e, "SAMPLE DESCRIPTION"), nullptr);

    // Font heights are cell heights: Round(0.012 H) = 80 for footer and sample
    // line, Round(0.6 rh) in the table.
    const auto cell = [&](const TWrittenText* t) {
        // Measured on the recording device so the font is resolved at the device's 600 dpi.
        return QFontMetrics(t->Font, &device).height();
    };
    EXPECT_NEAR(cell(footer), 80, 1);
    EXPECT_NEAR(cell(line), 80, 1);
    const QString last = PeakCaption(MakeJob(16).Run.WorkingCopy.PeakList.Peak[15]);
    const TWrittenText* inTable = nullptr; // the caption's second writing
    for (const TWrittenText& t : e.Texts)
        inTable = t.Text == last ? &t : inTable;
    EXPECT_NEAR(cell(inTable), fh, 1);
}

TEST(PrintPage, ThreePeaksFillOnlyTheFirstOfTwoRows) {
    TRecordingDevice device(A4At600);
    const TRecordingEngine& e = Record(device, MakeJob(3), false);
    const TPrintFrame f = PrintFrame(false, 4960, 7016);
    QRect first, secondRow;
    TileRect(f, 3, 0, first);
    TileRect(f, 5, 4, secondRow); // where a fifth peak's tile would be with two rows
    // Three peaks still use the tile height of the two-row layout, 1166.
    EXPECT_EQ(first.height(), 1166);
    // Each of the three captions appears twice: over its tile and in the table.
    EXPECT_EQ(CountStartingWith(e, "Line-"), 6);
    for (const TWrittenText& t : e.Texts)
        EXPECT_FALSE(secondRow.adjusted(0, -200, 0, 200).contains(t.Baseline))
            << t.Text.toStdString();
    // Status lines of the evaluated tiles below the first row.
    EXPECT_EQ(CountStartingWith(e, "") - CountStartingWith(e, "Line-"), int(e.Texts.size()) - 6);
}

TEST(PrintPage, LabelHasNoDotsNoTilesAndBoldMeasuredActivities) {
    TPrintJob job = MakeJob(2);
    // A second value of -1 turns the statement into a detection limit, printed with "<" and not in
    // bold.
    job.Run.Peaks[0].Result = {12.3f, 8, 900};
    job.Run.Peaks[1].Result = {4.5f, -1, 0};
    TRecordingDevice device(A4At600);
    const TRecordingEngine& e = Record(device, job, true);
    EXPECT_TRUE(e.Dots.empty());
    // The label draws no tiles, so each caption appears once.
    EXPECT_EQ(CountStartingWith(e, "Line-"), 2); // only the table
    EXPECT_EQ(CountStartingWith(e, "No valid ROI"), 0);
    EXPECT_EQ(Find(e, "SAMPLE DESCRIPTION"), nullptr);
    const TWrittenText* measured = Find(e, "12.3 Bq/kg");
    const TWrittenText* limit = Find(e, "< 4.5 Bq/kg");
    ASSERT_NE(measured, nullptr);
    ASSERT_NE(limit, nullptr);
    EXPECT_TRUE(measured->Bold);
    EXPECT_FALSE(limit->Bold);
    // The caption of a measured peak is bold, like its activity.
    EXPECT_TRUE(Find(e, PeakCaption(job.Run.WorkingCopy.PeakList.Peak[0]))->Bold);
    EXPECT_FALSE(Find(e, PeakCaption(job.Run.WorkingCopy.PeakList.Peak[1]))->Bold);
    // Captions without dots start at the first column.
    EXPECT_EQ(Find(e, PeakCaption(job.Run.WorkingCopy.PeakList.Peak[0]))->Baseline.x(),
              int(std::lround(0.02 * 4960)));
}

struct TCommentCase {
    const char* Name;
    bool Label;
    int Lines;
};

void PrintTo(const TCommentCase& c, std::ostream* os) {
    *os << c.Name;
}

class PrintComment : public ::testing::TestWithParam<TCommentCase> {};

TEST_P(PrintComment, CutAnywhereAfterTheLastLine) {
    // 255 characters of a wide letter, more than the lines can hold.
    const QString comment(255, QLatin1Char('W'));
    TRecordingDevice device(A4At600);
    const TRecordingEngine& e = Record(device, MakeJob(1, comment), GetParam().Label);
    QString printed;
    int lines = 0;
    for (const TWrittenText& t : e.Texts)
        if (!t.Text.isEmpty() && t.Text.count(QLatin1Char('W')) == t.Text.size()) {
            printed += t.Text;
            ++lines;
        }
    EXPECT_EQ(lines, GetParam().Lines);
    // Fewer than 255 characters printed shows the comment was cut after its last line.
    EXPECT_LT(printed.size(), 255);
    // More than ten characters per line on average, so the lines are filled rather than nearly
    // empty.
    EXPECT_GT(printed.size(), 10 * GetParam().Lines);
}

INSTANTIATE_TEST_SUITE_P(, PrintComment,
                         ::testing::Values(TCommentCase{"Protocol", false, 4},
                                           TCommentCase{"Label", true, 2}),
                         [](const auto& info) { return info.param.Name; });

TEST(PrintPage, EmptyCommentPrintsNoLine) {
    TRecordingDevice withText(A4At600), without(A4At600);
    const size_t a = Record(withText, MakeJob(1, "x"), false).Texts.size();
    const size_t b = Record(without, MakeJob(1, ""), false).Texts.size();
    // The only difference is the comment line; an empty comment writes no empty text item.
    EXPECT_EQ(a, b + 1);
}

TEST(PrintPage, SignificantTrapezoidWinsOverADoublet) {
    TAnalysisState state = MakeState(2);
    state.DoubletResults.Valid = true;
    TDoubletResult& doublet = state.DoubletResults.Result[1];
    doublet.Solved = true;
    doublet.Area = 999;
    doublet.Activity = 77;
    doublet.Error = 3;
    state.TrapezoidResults.Valid = true;
    TTrapezoidResult& t = state.TrapezoidResults.Result[1];
    t.Significant = true;
    t.Activity = 12.3f;
    t.Error = 5;
    // An area of 1234.4 prints as "1234 counts" in the tile.
    t.Area = 1234.4f;
    t.Geometry.CenterChannel = 220;
    t.Geometry.Sigma = 4;
    // The activity line as it would be written for a result on the protocol or the label.
    const auto statement = [](const TPeakResult& result, bool label) {
        return FormatActivityStatement(TUncertaintySettings{}, label, result, '.');
    };
    // The run carries the solver result its tile draws.
    const TPeakReport trapezoidPeak = JobOf(state).Run.Peaks[1];
    EXPECT_EQ(trapezoidPeak.Source, TResultSource::Trapezoid);
    EXPECT_EQ(trapezoidPeak.Trapezoid.Geometry.CenterChannel, 220);
    for (const bool label : {false, true}) {
        TRecordingDevice device(A4At600);
        const TRecordingEngine& e = Record(device, JobOf(state), label);
        // Counts appear only in tiles, and the label has none.
        EXPECT_EQ(Find(e, "1234 counts") != nullptr, !label);
        EXPECT_EQ(Find(e, "999 counts"), nullptr);
        EXPECT_NE(Find(e, statement(t.AsResult(), label)), nullptr) << label;
    }
    // Without a significant trapezoid result the doublet's stands, on both pages.
    t.Significant = false;
    // Once the trapezoid is not significant, the run's report holds the doublet's area.
    EXPECT_EQ(JobOf(state).Run.Peaks[1].Doublet.Area, 999.0f);
    for (const bool label : {false, true}) {
        TRecordingDevice device(A4At600);
        const TRecordingEngine& e = Record(device, JobOf(state), label);
        EXPECT_EQ(Find(e, "999 counts") != nullptr, !label);
        EXPECT_NE(Find(e, statement(doublet.AsResult(), label)), nullptr) << label;
    }
}

TEST(PrintPage, PeakThatCannotBeEvaluatedShowsTheCrossedFrame) {
    TAnalysisState state = MakeState(1);
    // Each channel is one keV and the spectrum has 2048 channels, so 5000 keV lies outside it.
    state.MeasuredSample.PeakList.Peak[0].Energy = 5000; // beyond the spectrum: no ROI
    TRecordingDevice device(A4At600);
    const TRecordingEngine& e = Record(device, JobOf(state), false);
    EXPECT_NE(Find(e, "No valid ROI"), nullptr);
    // The crossed tile still prints a count line.
    EXPECT_NE(Find(e, "0 counts"), nullptr);
}

TEST(PrintPage, SubtractedBackgroundPrintsTheReportsValues) {
    TAnalysisState state = MakeState(3);
    state.BackgroundSample = FlatSample(2048, 40);
    SetMeasurement(state.BackgroundSample, 7200, 1);
    TUncertaintySettings settings;
    TPrintJob job = JobOf(state, true, settings);
    EXPECT_TRUE(job.Run.Subtracted);
    // The background is scaled by the times given to SetMeasurement: 40 * 3600 / 7200 = 20,
    // subtracted from each channel of 100.
    EXPECT_FLOAT_EQ(job.Run.WorkingCopy.Sample.Spectrum.Channel[5], 100 - 20);

    ASSERT_EQ(job.Run.Peaks.size(), 3u);
    TRecordingDevice device(A4At600);
    const TRecordingEngine& e = Record(device, job, false);
    for (const TPeakReport& p : job.Run.Peaks) {
        EXPECT_NE(Find(e, FormatActivityStatement(settings, false, p.Result, '.')), nullptr);
        // A report without a code is printed as code 0.
        EXPECT_NE(Find(e, TileStatusText(p.Code.value_or(0), p.Result)), nullptr);
    }
    EXPECT_TRUE(OriginTexts(job)[3].endsWith(" (subtracted)"));

    // An unfitting background leaves the copy gross and the flag false.
    state.BackgroundSample.Sample.Spectrum.Size = 1024;
    // A background of 1024 channels does not fit the sample's 2048, so nothing is subtracted.
    job = JobOf(state, true, settings);
    EXPECT_FALSE(job.Run.Subtracted);
    EXPECT_FLOAT_EQ(job.Run.WorkingCopy.Sample.Spectrum.Channel[5], 100);
}

TEST(PrintPage, ProtocolAndLabelStateTheJobsRun) {
    TAnalysisState state = MakeState(3);
    state.BackgroundSample = FlatSample(2048, 40);
    SetMeasurement(state.BackgroundSample, 7200, 1);
    TUncertaintySettings settings;
    TPrintJob job = JobOf(state, true, settings);
    ASSERT_EQ(job.Run.Peaks.size(), 3u);
    ASSERT_EQ(job.Run.Peaks[1].Source, TResultSource::Roi);

    // The tile and the table lines state the run's result, not the one the
    // copy holds; nothing is evaluated again.
    TPeakReport& peak = job.Run.Peaks[1];
    peak.Result = {55.5f, 7, 4321};
    // Code 0 makes the tile show the count line "4321 counts".
    peak.Roi.Code = 0;
    // A different result in the working copy, which must not reach the page.
    job.Run.WorkingCopy.Results.Result[1] = {66.6f, 8, 999};
    for (const bool label : {false, true}) {
        TRecordingDevice device(A4At600);
        const TRecordingEngine& e = Record(device, job, label);
        EXPECT_EQ(Find(e, "4321 counts") != nullptr, !label);
        EXPECT_NE(Find(e, FormatActivityStatement(settings, label, peak.Result, '.')), nullptr)
            << label;
        // Checks that nothing from the copy's result is written.
        EXPECT_EQ(CountStartingWith(e, "66.6"), 0) << label;
    }
}

// --- The laboratory's lines ------------------------------------------------------

TEST(PrintLaboratory, EachLineSitsInTheSpaceTheBlocksLeave) {
    const TPrintJob job = LaboratoryJob();
    TRecordingDevice device(A4At600);
    const TRecordingEngine& e = Record(device, job, false);
    const TPrintFrame f = PrintFrame(false, 4960, 7016);
    const auto found = [&](const QString& text) {
        const TWrittenText* t = Find(e, text);
        EXPECT_NE(t, nullptr) << text.toStdString();
        return t ? t->Baseline.y() : -1;
    };

    // Name (bold) and address in the band above the description box.
    const TWrittenText* name = Find(e, "Radiation Laboratory");
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->Bold);
    EXPECT_EQ(name->Baseline.x(), f.X0);
    // Above the frame's top at 175, but still on the page.
    EXPECT_LT(name->Baseline.y(), f.Y0);
    EXPECT_GT(name->Baseline.y(), 0);
    // The address is a separate text item on the name's baseline, starting with its comma.
    EXPECT_EQ(found(", 1 Main Street, 12345 Town"), name->Baseline.y());
    EXPECT_EQ(LaboratoryHeaderText(job.Laboratory),
              "Radiation Laboratory, 1 Main Street, 12345 Town");

    // The start between the description box and the sample line.
    EXPECT_TRUE(MeasurementText(job).startsWith("Measurement started: "));
    EXPECT_TRUE(MeasurementText(job).endsWith(", 11:55:14"));
    const int start = found(MeasurementText(job));
    const int sampleLine = found(SampleLineText(job.Run.WorkingCopy.Sample.Parameter));
    EXPECT_GT(start - 60, HeaderRect(false, f).bottom()); // its cell, not only its baseline
    EXPECT_LT(start + 20, sampleLine - 60);

    // The origins between the spectrum and the first tile captions.
    const QStringList origins = OriginTexts(job);
    ASSERT_EQ(origins.size(), 4);
    EXPECT_EQ(origins[0], "Energy/Peak width calibration: loess.ewcal");
    EXPECT_EQ(origins[3], "Background spectrum: Background_4096.vtb (not subtracted)");
    QRect tile;
    TileRect(f, 16, 0, tile);
    const int caption = found(PeakCaption(job.Run.WorkingCopy.PeakList.Peak[0]));
    for (const QString& origin : origins) {
        const int y = found(origin);
        // The numbers are margins around the baseline, so the whole line clears the spectrum and
        // the captions, not only its baseline.
        EXPECT_GT(y - 45, SpectrumRect(false, f).bottom()) << origin.toStdString();
        EXPECT_LT(y + 15, caption - 60) << origin.toStdString();
    }

    // The coverage factor and the signature line between the table and the footer.
    EXPECT_TRUE(CoverageText(job).contains("coverage factor k = 2;"));
    const int footer = found(FooterText(job));
    for (const QString& text : {CoverageText(job), QString("Operator: A. Miller"), QString("Date:"),
                                QString("Signature:")}) {
        const int y = found(text);
        EXPECT_GT(y - 60, ResultsRect(false, f).bottom()) << text.toStdString();
        EXPECT_LT(y + 20, footer - 60) << text.toStdString();
    }
    // Date and signature share one line.
    EXPECT_EQ(found("Date:"), found("Signature:"));

    // Nothing of it on the label, and the rest of the page as before.
    TRecordingDevice labelDevice(QSize(2400, 1200));
    // The label is printed on a 4 x 2 inch sheet at 600 dpi.
    const TRecordingEngine& label = Record(labelDevice, job, true, QSize(2400, 1200));
    for (const QString& text : {QString("Radiation Laboratory"), MeasurementText(job), origins[0],
                                CoverageText(job), QString("Signature:")})
        EXPECT_EQ(Find(label, text), nullptr) << text.toStdString();
    // The laboratory lines add no dots: still 16 tile dots and 16 table dots.
    EXPECT_EQ(e.Dots.size(), 32u);
}

TEST(PrintLaboratory, WithoutLaboratoryStartOrSettings) {
    TPrintJob job = LaboratoryJob(3);
    job.Laboratory = {};
    job.MeasurementStart.clear();
    // Without a valid setup, only the counting uncertainty is known.
    job.Run.Uncertainties.UncertaintySetupValid = false;
    // Set directly, because the origin's suffix follows this flag.
    job.Run.Subtracted = true;
    TRecordingDevice device(A4At600);
    const TRecordingEngine& e = Record(device, job, false);
    // With no laboratory, nothing is written in the band above the frame.
    for (const TWrittenText& t : e.Texts)
        EXPECT_GE(t.Baseline.y(), PrintFrame(false, 4960, 7016).Y0) << t.Text.toStdString();
    EXPECT_EQ(CountStartingWith(e, "Measurement started"), 0);
    EXPECT_TRUE(OriginTexts(job)[3].endsWith(" (subtracted)"));
    EXPECT_NE(Find(e, OriginTexts(job)[3]), nullptr);
    // Only the counting uncertainty is known: the parentheses, at 1.96 standard deviations.
    EXPECT_TRUE(
        CoverageText(job).contains("counting uncertainties only, coverage factor k = 1.96"));
    // The operator line is printed even when no operator is given.
    EXPECT_NE(Find(e, "Operator: "), nullptr);
}

TEST(PrintLaboratory, MeasurementStartAsTheCommentNamesIt) {
    const struct {
        const char* Start;
        const char* Ends; // empty: no line
    } cases[] = {
        {"2016-05-18T11:55:14", ", 11:55:14"},
        {"2016-05-18T11:55:14.250+01:00", ", 11:55:14 +01:00"},
        {"2016-05-18T23:05:00Z", ", 23:05:00 Z"},
        {"2016-13-40T11:55:14", ""},
        {"yesterday", ""},
        {"", ""},
    };
    // Fractions of seconds are dropped, while a zone offset or Z is kept after the time.
    for (const auto& c : cases) {
        TPrintJob job = MakeJob(1);
        job.MeasurementStart = c.Start;
        const QString text = MeasurementText(job);
        // An empty expected ending marks an unreadable or missing start, which prints no line.
        if (*c.Ends == 0) {
            EXPECT_TRUE(text.isEmpty()) << c.Start;
        } else {
            EXPECT_TRUE(text.endsWith(c.Ends)) << c.Start << ": " << text.toStdString();
        }
    }
    // MakePrintJob takes the start from the comment, as the import wrote it.
    EXPECT_EQ(LaboratoryJob(1).MeasurementStart, "2016-05-18T11:55:14");
}

TEST(PrintPage, InvalidSampleDrawsNothing) {
    // A default state has no valid measured sample.
    TPrintJob job = JobOf(TAnalysisState{});
    EXPECT_FALSE(job.Run.SampleValid);
    TRecordingDevice device(A4At600);
    QPainter painter(&device);
    EXPECT_FALSE(PrintProtocolPage(painter, QRect(QPoint(0, 0), A4At600), job, false));
    painter.end();
    // Nothing at all reaches the engine.
    EXPECT_TRUE(device.Record().Texts.empty());
    // The PDF path refuses the invalid job too and returns no bytes.
    EXPECT_TRUE(PrintToPdfBytes(job, false, 600, QPageSize(QPageSize::A4)).isEmpty());
}

} // namespace
