// The printed page as pixels of pages drawn into images at low resolution,
// and the PDF's text as a text extractor reads it.
#include "PrintJobs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <ostream>
#include <vector>

namespace {

// --- Pixels -------------------------------------------------------------------

// The page drawn into an image at 150 dpi.
QImage DrawPage(const TPrintJob& job, bool label, QSize size = QSize(1240, 1754)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PrintProtocolPage(painter, QRect(QPoint(0, 0), size), job, label);
    return image;
}

bool AllWhite(const QImage& image, const QRect& r) {
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

TEST(PrintPixels, ThreePeakTilesFrameTheFirstRowOnly) {
    const QImage image = DrawPage(MakeJob(3), false);
    const TPrintFrame f = PrintFrame(false, 1240, 1754);
    QRect tile;
    for (int i = 0; i < 3; ++i) {
        TileRect(f, 3, i, tile);
        EXPECT_EQ(image.pixel(tile.topLeft()), qRgb(0, 0, 0)) << i;
        EXPECT_EQ(image.pixel(tile.left() + tile.width() - 1, tile.top() + tile.height() - 1),
                  qRgb(0, 0, 0))
            << i;
    }
    TileRect(f, 3, 3, tile); // unchanged: take the fourth tile of a four-peak page
    TileRect(f, 8, 4, tile);
    EXPECT_TRUE(AllWhite(image, tile.adjusted(0, -30, 0, 30)));
}

TEST(PrintPixels, LabelBlocksKeepTheirOutlinesAtThePageEdge) {
    const QSize page(400, 200);
    const QImage image = DrawPage(MakeJob(2), true, page);
    const TPrintFrame f = PrintFrame(true, 400, 200);
    for (const QRect& r : {HeaderRect(true, f), ResultsRect(true, f)}) {
        const int right = r.left() + r.width() - 1, bottom = r.top() + r.height() - 1;
        EXPECT_EQ(image.pixel(right, r.top() + r.height() / 2), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(r.left() + 1, bottom), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(r.left(), r.top() + 1), qRgb(0, 0, 0));
    }
}

TEST(PrintPixels, SpectrumMarkersAreSevenPixelsWideAt600Dpi) {
    // Only the band of the spectrum, y 1000 to 2300 of the A4 page.
    TPrintJob job = MakeJob(1);
    QImage image(4960, 1300, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        PrintProtocolPage(painter, QRect(QPoint(0, -1000), A4At600), job, false);
    }
    // The red marker of peak 0 (100 keV) on a row just below the spectrum's top.
    const int y = 1175 - 1000 + 5;
    int red = 0;
    for (int x = 496; x < 496 + 4216; ++x)
        red += image.pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0;
    EXPECT_EQ(red, 7);
}

TEST(PrintPixels, HostileJobsDrawNothingOutsideThePage) {
    TAnalysisState state = MakeState(0, QString(255, QLatin1Char('M')));
    for (int i = 0; i < 16; ++i)
        AddPeak(state.MeasuredSample, QStringLiteral("ABCDEFGHIJKLMNOP"), 65535, 1e30f);
    state.MeasuredSample.Sample.Parameter.Weight = std::numeric_limits<float>::quiet_NaN();
    state.TrapezoidResults.Valid = true;
    state.TrapezoidResults.Result[3].Significant = true;
    state.TrapezoidResults.Result[3].Area = std::numeric_limits<float>::infinity();
    state.TrapezoidResults.Result[3].Geometry.Sigma = 1e300;
    TPrintJob job = JobOf(state);
    ASSERT_EQ(job.Run.Peaks.size(), 16u);
    for (TPeakReport& report : job.Run.Peaks)
        if (report.Source == TResultSource::Roi)
            report.Result = {std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(), 3e38f};
    for (const bool label : {false, true}) {
        // A label printer's page, 2 x 1 inches at 200 dpi, inside a larger image.
        for (const QSize page : {QSize(400, 200), QSize(40, 20), QSize(1, 1)}) {
            QImage image(page + QSize(200, 200), QImage::Format_RGB32);
            image.fill(qRgb(1, 2, 3));
            {
                QPainter painter(&image);
                PrintProtocolPage(painter, QRect(QPoint(100, 100), page), job, label);
            }
            const QRect inside(QPoint(100, 100), page);
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (!inside.contains(x, y)) {
                        ASSERT_EQ(image.pixel(x, y), qRgb(1, 2, 3))
                            << x << "," << y << " label " << label << " page " << page.width();
                    }
                }
            }
        }
    }
}

// --- PDF ----------------------------------------------------------------------

QString ExtractText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(PrintPdf, EveryPrintedLineIsTextInThePdf) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // The protocol on A4; the label on a label printer's sheet of 4 x 2 inches.
    QTemporaryDir dir;
    for (const bool label : {false, true}) {
        TPrintJob job = MakeJob(16, "Garden soil, dried and sieved");
        job.Run.Peaks[0].Result = {12.3f, 8, 900};
        const QPageSize sheet =
            label ? QPageSize(QSizeF(4, 2), QPageSize::Inch) : QPageSize(QPageSize::A4);
        const QSize page = label ? QSize(2400, 1200) : A4At600;
        const QString path = dir.filePath(label ? "label.pdf" : "protocol.pdf");
        QString error;
        ASSERT_TRUE(PrintToPdf(path, job, label, 600, sheet, error)) << error.toStdString();
        // The extractor keeps no space at a line's end (an origin without a
        // file: "Efficiency calibration: "), may widen the space between words
        // and gives ligatures as one character.
        const QString text =
            ExtractText(path).normalized(QString::NormalizationForm_KC).simplified();
        TRecordingDevice device(page);
        const TRecordingEngine& e = Record(device, job, label, page);
        ASSERT_FALSE(e.Texts.empty());
        for (const TWrittenText& t : e.Texts)
            EXPECT_TRUE(text.contains(t.Text.simplified())) << label << " " << t.Text.toStdString();
    }
}

// The words of a PDF's first page as a text extractor places them, in points
// from the top left corner of the sheet.
struct TPdfWord {
    QString Text;
    QRectF Box;
};

struct TPdfWords {
    QSizeF Sheet;
    std::vector<TPdfWord> Words;
};

TPdfWords ExtractWords(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    TPdfWords result;
    const QRegularExpressionMatch page =
        QRegularExpression(R"re(<page width="([\d.]+)" height="([\d.]+)">)re").match(html);
    if (page.hasMatch())
        result.Sheet = QSizeF(page.captured(1).toDouble(), page.captured(2).toDouble());
    QRegularExpression word(
        R"re(<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)</word>)re");
    for (const QRegularExpressionMatch& m : word.globalMatch(html)) {
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        result.Words.push_back({m.captured(5), QRectF(topLeft, bottomRight)});
    }
    return result;
}

struct TLabelSheetCase {
    const char* Name;
    QPageSize Sheet;
};

void PrintTo(const TLabelSheetCase& c, std::ostream* os) {
    *os << c.Name;
}

class LabelOnSheets : public ::testing::TestWithParam<TLabelSheetCase> {};

TEST_P(LabelOnSheets, NoTwoWordsOverlapAndAllLieOnTheSheet) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // A full table of wide statements: sixteen peaks, measured activities in
    // bold and detection limits, and a comment of two lines.
    TAnalysisState state = MakeState(16, "Garden soil, dried and sieved < 2 mm, 0.5 l Marinelli "
                                         "beaker, north meadow, depth 0 to 5 cm");
    state.MeasuredSample.PeakList.Peak[0] = PeakLine("Am241", 60, 35.9f);
    state.MeasuredSample.PeakList.Peak[15] = PeakLine("Tl208", 2615, 35.6f);
    TPrintJob job = JobOf(state);
    ASSERT_EQ(job.Run.Peaks.size(), 16u);
    for (int i = 0; i < 16; ++i)
        job.Run.Peaks[i].Result = {1508.8f, i % 3 == 2 ? -1.0f : 60.0f, 1500};
    QTemporaryDir dir;
    const QString path = dir.filePath("label.pdf");
    QString error;
    ASSERT_TRUE(PrintToPdf(path, job, true, 600, GetParam().Sheet, error)) << error.toStdString();

    const TPdfWords pdf = ExtractWords(path);
    const QSizeF points = GetParam().Sheet.size(QPageSize::Point);
    ASSERT_NEAR(pdf.Sheet.width(), points.width(), 0.5);
    ASSERT_NEAR(pdf.Sheet.height(), points.height(), 0.5);
    QStringList words;
    for (const TPdfWord& w : pdf.Words)
        words << w.Text;
    for (const char* expected : {"Am241", "(60", "1508.8", "(2615", "Marinelli", "File:"})
        EXPECT_TRUE(words.contains(QString::fromUtf8(expected))) << expected;

    const QRectF sheet(QPointF(0, 0), pdf.Sheet);
    // One device pixel: the layout rounds to pixels, and the extractor's boxes
    // come from the font's nominal ascent and descent, which differ from the
    // cell that the layout places by a fraction of a pixel (the first line
    // starts at the sheet's top edge).
    const double tolerance = 72.0 / 600;
    for (std::size_t i = 0; i < pdf.Words.size(); ++i) {
        const TPdfWord& a = pdf.Words[i];
        EXPECT_TRUE(sheet.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(a.Box))
            << a.Text.toStdString() << " runs off the sheet";
        for (std::size_t j = i + 1; j < pdf.Words.size(); ++j) {
            const TPdfWord& b = pdf.Words[j];
            const QRectF both = a.Box.intersected(b.Box);
            EXPECT_FALSE(both.width() > tolerance && both.height() > tolerance)
                << a.Text.toStdString() << " overlaps " << b.Text.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    , LabelOnSheets,
    ::testing::Values(
        TLabelSheetCase{"FourByTwoInches", LabelSheet()},
        TLabelSheetCase{"HundredByFiftyMm", *SheetFromText(QStringLiteral("100x50mm"))},
        TLabelSheetCase{"SixtyTwoByTwentyNineMm", *SheetFromText(QStringLiteral("62x29mm"))},
        TLabelSheetCase{"A4", QPageSize(QPageSize::A4)},
        TLabelSheetCase{"Letter", QPageSize(QPageSize::Letter)}),
    [](const auto& info) { return info.param.Name; });

TEST(PrintPdf, ProtocolWithTheLaboratoryHasNoOverlappingWords) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // Long texts everywhere the laboratory's lines go: set smaller or cut, never
    // run over. The laboratory's line fits when set smaller.
    TPrintJob job = LaboratoryJob();
    job.Laboratory.Name = "Landesamt fuer Umwelt, Abteilung Strahlenschutz";
    job.Laboratory.Address = {"Gebaeude 7, Raum 112", "Hauptstrasse 1234",
                              "D-12345 Irgendwo an der Elbe"};
    job.Laboratory.Operator = "Dr. Maximiliane Mustermann-Schmidt";
    job.Run.Origins[2] =
        "Peak list: /home/laboratory/peak lists/natural radionuclides extended.gpl";
    QTemporaryDir dir;
    const QString path = dir.filePath("protocol.pdf");
    QString error;
    ASSERT_TRUE(PrintToPdf(path, job, false, 600, QPageSize(QPageSize::A4), error))
        << error.toStdString();
    const TPdfWords pdf = ExtractWords(path);
    QStringList words;
    for (const TPdfWord& w : pdf.Words)
        words << w.Text;
    for (const char* expected : {"Landesamt", "Elbe", "Measurement", "loess.ewcal", "k",
                                 "Signature:", "Mustermann-Schmidt", "File:"})
        EXPECT_TRUE(words.contains(QString::fromUtf8(expected))) << expected;
    const QRectF sheet(QPointF(0, 0), pdf.Sheet);
    const double tolerance = 72.0 / 600;
    for (std::size_t i = 0; i < pdf.Words.size(); ++i) {
        const TPdfWord& a = pdf.Words[i];
        EXPECT_TRUE(sheet.contains(a.Box)) << a.Text.toStdString() << " runs off the sheet";
        for (std::size_t j = i + 1; j < pdf.Words.size(); ++j) {
            const QRectF both = a.Box.intersected(pdf.Words[j].Box);
            EXPECT_FALSE(both.width() > tolerance && both.height() > tolerance)
                << a.Text.toStdString() << " overlaps " << pdf.Words[j].Text.toStdString();
        }
    }
}

TEST(PrintPdf, UnwritableFileGivesAMessageAndKeepsTheEarlierFile) {
    QTemporaryDir dir;
    QString error;
    const QString missing = dir.filePath("no/such/folder/p.pdf");
    EXPECT_FALSE(PrintToPdf(missing, MakeJob(1), false, 600, QPageSize(QPageSize::A4), error));
    EXPECT_TRUE(error.contains(missing)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(missing));

    // A folder in the file's place cannot be replaced; nothing is left beside it.
    const QString folder = dir.filePath("taken.pdf");
    ASSERT_TRUE(QDir().mkdir(folder));
    error.clear();
    EXPECT_FALSE(PrintToPdf(folder, MakeJob(1), false, 600, QPageSize(QPageSize::A4), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0);

    // A sample that is not valid leaves the earlier protocol as it was.
    const QString earlier = dir.filePath("earlier.pdf");
    {
        QFile f(earlier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier");
    }
    TPrintJob invalid = MakeJob(1);
    invalid.Run.WorkingCopy.Valid = 0;
    EXPECT_FALSE(PrintToPdf(earlier, invalid, false, 600, QPageSize(QPageSize::A4), error));
    QFile f(earlier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "earlier");
}

} // namespace
