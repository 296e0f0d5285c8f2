/*
 * Drives the calibration tool window through its controls and checks what it shows and what it
 * returns. Most tests pass a script to ActInModal and then call CalibrateSample; the script does
 * its clicks and checks while that call holds the window open, and it ends with OK or reject.
 * ThreeLineSample provides three Gaussian peaks whose positions are known exactly, so the located
 * positions and the fitted calibration can be compared with fixed numbers. Other tests cover
 * control geometry and growth, the three spectrum text layouts, unreadable files, a singular fit,
 * library loading and the German catalogue. The temporary directory holds every written fixture
 * file.
 */
#include "calibration/forms/CalibrationToolForm.h"
#include "GrowthChecks.h"
#include "ModalScript.h"
#include "SampleFixtures.h"
#include "ScriptedPrompt.h"
#include "ui/WindowFonts.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Looks up a child control by object name and type. A missing or renamed control stops the whole
// run through qFatal instead of returning null to the caller.
template <typename T> T* Control(QWidget& form, const char* name) {
    auto* c = form.findChild<T*>(name);
    if (!c) {
        qFatal("no control %s", name);
    }
    return c;
}

// Asking for QWidget matches a control of any class, for checks that need only its geometry or
// need to click it.
QWidget* AnyControl(QWidget& form, const char* name) {
    return Control<QWidget>(form, name);
}

// Three lines on a flat 100 counts: each Gaussian symmetric about the middle
// of channel Ch = E + 20 (20000 counts, sigma 5 channels), so a ROI of
// +-15 channels around it locates the peak at exactly E + 20.5.
struct TLine {
    const char* Name;
    int Energy;
};
// The order matters: AddLinePoint's candidate index i refers to the i-th entry here, because the
// peaks are added to the sample, and so to LibListBox, in this order.
constexpr TLine Lines[] = {{"Co57", 122}, {"Ba133", 356}, {"Cs137", 662}};

// Each peak is centred at this channel + 0.5. A symmetric ROI therefore locates it at energy +
// 20.5; for example, Co57 at 122 keV gives the position 142.5 that is checked in the grid.
int PeakChannel(int energy) {
    return energy + 20;
}

// SetChannels reads the sample's current counts, so every pass adds its Gaussian on top of the
// flat 100 and the peaks added before it. Counts are evaluated at channel middles (i + 0.5).
TSampleFile ThreeLineSample() {
    TSampleFile s = FlatSample(1024, 100);
    for (const TLine& line : Lines) {
        const double centre = PeakChannel(line.Energy) + 0.5;
        SetChannels(s, [&](int i) {
            return s.Sample.Spectrum.Channel[i] + GaussianCounts(i + 0.5, centre, 5, 20000);
        });
        AddPeak(s, line.Name, line.Energy, 50);
    }
    // This file calibration differs from the one the tool will fit, so a test can tell whether OK
    // replaced it. The memo's "C1: 0.750000" comes from here, and CalibrationType 1 lets a test
    // see the tool set it to 0.
    SetCalibration(s, {1.5f, 0.75f, -0.001f, 2e-7f}, {2.0f, 0.01f, 1e-6f});
    SetMeasurement(s, 3600, 1);
    s.CalibrationType = 1;
    return s;
}

// A left click at the first ROI channel and a right click at the channel
// after the last one. The right button goes first and once more at the end,
// so the ROI is the one asked for wherever the markers stood before (a start
// without an end is undone, markers out of order swap).
void SelectRoi(TCalibrationToolForm& form, int first, int end) {
    QWidget* view = AnyControl(form, "SpectrumPaintBox");
    // The view places a channel at the pixel channel * zoom; at zoom 1, channel and pixel
    // coincide. Row 80 lies inside the 166-pixel-high view.
    const double zoom = form.Tool().Zoom;
    QTest::mouseClick(view, Qt::RightButton, {}, QPoint(qRound(end * zoom), 80));
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(qRound(first * zoom), 80));
    QTest::mouseClick(view, Qt::RightButton, {}, QPoint(qRound(end * zoom), 80));
}

// The ROI around the line's peak, then a double click on its candidate line.
void AddLinePoint(TCalibrationToolForm& form, int candidate, int energy) {
    // The ROI runs from peak - 15 up to the end peak + 16, so it covers 31 channels centred on
    // peak + 0.5 and the located mean falls exactly on the peak.
    SelectRoi(form, PeakChannel(energy) - 15, PeakChannel(energy) + 16);
    auto* list = Control<QListWidget>(form, "LibListBox");
    QListWidgetItem* item = list->item(candidate);
    // QVERIFY inside a void helper returns only from the helper; the test still records the
    // failure but carries on.
    QVERIFY(item);
    const QPoint at = list->visualItemRect(item).center();
    // The single click selects the item before the double click adds it as a point.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

QString Cell(QWidget& form, int row, int column) {
    QTableWidgetItem* item = Control<QTableWidget>(form, "CalPointsStringGrid")->item(row, column);
    return item ? item->text() : QString("<none>");
}

QStringList MemoLines(QWidget& form) {
    return Control<QPlainTextEdit>(form, "ResultsMemo")->toPlainText().split('\n');
}

void SaveGrab(QWidget& form, const QString& name) {
    const QImage image = form.grab().toImage();
    // Pictures go to ZK_TEST_OUTPUT_DIR; a failed save fails the test.
    QVERIFY(image.save(QString(ZK_TEST_OUTPUT_DIR) + "/" + name));
}

// Writes `text` to a file of the directory and returns its path.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    const QString path = dir.filePath(name);
    QFile f(path);
    // A short write counts as a failure, and qFatal ends the run.
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) {
        qFatal("cannot write fixture");
    }
    return path;
}

// The three layouts of spectrum text files, built line by line.
QByteArray ZemaText(const QList<int>& counts, const QByteArray& resolution = "512 ch",
                    const QByteArray& refVoltage = "2000") {
    QList<QByteArray> lines(23, "x\t0");
    lines[0] = "ZEMA spectrum";
    lines[4] = "RefVoltage\t" + refVoltage;
    lines[5] = "Resolution\t" + resolution;
    lines[6] = "Offset\t0";
    lines[19] = "A\tB\tSPECTRUM";
    QByteArray data = "Data\t600\tx";
    for (int count : counts) {
        data += "\t" + QByteArray::number(count);
    }
    lines[22] = data;
    return lines.join("\r\n") + "\r\n";
}

QList<int> SmallZemaCounts() {
    // 300 channels with a background cycling from 20 to 26 (20 + i % 7) and one peak of 900 counts
    // at channel 150.
    QList<int> counts;
    for (int i = 0; i < 300; ++i) {
        counts << (i == 150 ? 900 : 20 + i % 7);
    }
    return counts;
}

QList<int> SampleCounts(const TSampleFile& s) {
    QList<int> counts;
    // Rounds the sample's channel values to whole counts; for ThreeLineSample this gives 1024
    // values.
    for (int i = 0; i < s.Sample.Spectrum.Size; ++i) {
        counts << qRound(s.Sample.Spectrum.Channel[i]);
    }
    return counts;
}

QByteArray VintravaText() {
    // 256 lines of counts, 10 each, with 500 at channel 100.
    QByteArray text = "[INFO]\r\nDevice\tVintrava 2\r\n[CHANNELDATA]\r\n";
    for (int i = 0; i < 256; ++i) {
        text += QByteArray::number(i == 100 ? 500 : 10) + "\r\n";
    }
    return text;
}

QByteArray HeliomatText() {
    // 512 rows pairing a channel number starting at 1 with a count from 40 to 89 (40 + i % 50),
    // followed by a trailing INFO block.
    QByteArray text = "ADR\tWEIGHT:1\r\nGROUP\tVOLUME:1\r\nTYPE\t0\r\nNUMBER\t0\r\nSTART\t0\r\n"
                      "SAVE\t600\r\nE_min\t0\r\nE_max\t1500\r\nSAMPLE\t600\r\nSIZE\t512\r\n\r\n"
                      "CHANNEL\tCOUNTS\r\n";
    for (int i = 0; i < 512; ++i) {
        text += QByteArray::number(i + 1) + "\t" + QByteArray::number(40 + (i % 50)) + "\r\n";
    }
    return text + "\r\nINFO\tx\r\n";
}

// The texts of the tool that a translation replaces, as the window shows
// them untranslated.
const QStringList ToolTexts = {"dCALIBRATION",
                               "Calibration - ZEMA",
                               "Calibration - Vintrava",
                               "Calibration - HELIOMAT7xx",
                               "Spectrum view contol",
                               "lin/log",
                               "Position (Channel)",
                               "Sigma (Channels)",
                               "FWHM [%]",
                               "OK",
                               "Double click to add calibration point",
                               "Double click to remove calibration point",
                               "NaI library files (*.txt)|*.txt",
                               "keV)",
                               "Name",
                               "Energy",
                               "Position",
                               "Sigma",
                               "Energy calibration",
                               "Peak width calibration",
                               "Sigma [ch] vs. Channels",
                               "Channel [ch] vs. Energy [keV]",
                               "Energy [keV] vs. Voltage [mV]",
                               "Voltage [mV] vs. Energy [keV]",
                               "Sigma rel [keV] vs. Energy [keV]",
                               "Correlation = "};
// Texts that German writes as English does.
const QStringList SameInGerman = {"lin/log", "OK", "keV)"};

} // namespace

// Dir is created once for the whole class, so files written by earlier slots stay there for later
// ones.
class CalibrationToolFormTest : public QObject {
    Q_OBJECT

    QTemporaryDir Dir;

private slots:
    void initTestCase() {
        QVERIFY(Dir.isValid());
        // Loads the fonts before any form is built, so captions measure and draw with the
        // program's typefaces.
        LoadWindowFonts(); // the program's fonts, so the pictures look like the program
    }

    void controlsAtTheirPlaces_data() {
        QTest::addColumn<QString>("name");
        // Width 0 means only the position is checked. An empty caption also fits controls that are
        // neither buttons nor labels, because their text stays empty in the test.
        QTest::addColumn<QRect>("geometry"); // width or height 0: follows its caption
        QTest::addColumn<QString>("caption");
        const auto row = [](const char* name, QRect g, const char* caption = "") {
            QTest::newRow(name) << QString(name) << g << QString(caption);
        };
        row("OpenSpectrumButton", {8, 8, 50, 50});
        row("OpenLibButton", {64, 8, 50, 50});
        row("ClearCalPointsButton", {120, 8, 50, 50});
        row("ApplyButton", {982, 8, 50, 50}, "OK");
        row("Bevel1", {416, 8, 202, 50});
        row("Label4", {464, 10, 0, 0}, "Spectrum view contol");
        row("LinLogCheckBox", {424, 27, 0, 0}, "lin/log");
        row("RoiShiftLeftButton", {491, 25, 25, 25}, "<");
        row("RoiShiftRightButton", {522, 25, 25, 25}, ">");
        row("BiggerRoiButton", {553, 25, 25, 25}, "<>");
        row("SmallerRoiButton", {584, 25, 25, 25}, "><");
        row("SpectrumPaintBox", {8, 66, 1024, 166});
        // The status line in the gap under the spectrum, over nothing else.
        row("MouseHintLabel", {8, 232, 1024, 12},
            "Spectrum: left button sets the ROI start, right button its end (placed the wrong "
            "way round, the two swap). Double click a line to add it as a point, a point to "
            "remove it.");
        row("PeakPaintBox", {8, 244, 350, 300});
        row("Label1", {8, 550, 0, 0}, "Position (Channel)");
        row("Label2", {130, 550, 0, 0}, "Sigma (Channels)");
        row("Label3", {248, 550, 0, 0}, "FWHM [%]");
        row("PeakPositionEdit", {8, 569, 110, 21});
        row("PeakWidthEdit", {130, 569, 110, 21});
        row("FWHMEdit", {248, 569, 110, 21});
        row("LibListBox", {370, 244, 130, 345});
        row("CalPointsStringGrid", {510, 244, 210, 190});
        row("ResultsMemo", {510, 439, 210, 150});
        row("RegressionPaintBox", {730, 244, 302, 345});
    }

    void controlsAtTheirPlaces() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        ScriptedPrompt prompt;
        TCalibrationToolForm form(prompt, '.');
        // toLatin1 turns the data row's name into the object name that findChild needs.
        QWidget* c = AnyControl(form, name.toLatin1().constData());
        if (geometry.width() > 0) {
            QCOMPARE(c->geometry(), geometry);
        } else {
            QCOMPARE(c->pos(), geometry.topLeft());
        }
        QString text;
        if (auto* b = qobject_cast<QAbstractButton*>(c)) {
            text = b->text();
        } else if (auto* l = qobject_cast<QLabel*>(c)) {
            text = l->text();
        }
        QCOMPARE(text, caption);
    }

    void windowLookAtCreation() {
        ScriptedPrompt prompt;
        TCalibrationToolForm form(prompt, '.');
        // The form opens at 1043 x 597 and cannot shrink below 780 x 440.
        QCOMPARE(form.size(), QSize(1043, 597));
        QCOMPARE(form.minimumSize(), QSize(780, 440));
        // A larger window: the views, the lists and the memo take the room.
        QVERIFY(CheckGrowth(form, QSize(300, 200), [&] {
            // The window grows by 300 x 200. The regression view gains 150 x 100 and moves by the
            // same amount (from 730,244, 302 x 345), the spectrum view gains height only (166 to
            // 266), and OK follows the right edge (982 to 1282).
            return Control<QWidget>(form, "RegressionPaintBox")->geometry() ==
                       QRect(880, 344, 452, 445) &&
                   Control<QWidget>(form, "SpectrumPaintBox")->geometry() ==
                       QRect(8, 66, 1024, 266) &&
                   Control<QWidget>(form, "ApplyButton")->pos() == QPoint(1282, 8);
        }));
        QCOMPARE(form.windowTitle(), QString("dCALIBRATION"));
        QCOMPARE(form.palette().color(QPalette::Window), QColor(255, 255, 102));
        QCOMPARE(form.font().family(), QString("Tahoma"));
        QCOMPARE(form.font().pointSize(), 8);
        auto* ok = Control<QPushButton>(form, "ApplyButton");
        QVERIFY(!ok->isEnabled());
        QVERIFY(ok->font().bold());
        QCOMPARE(ok->font().pixelSize(), 19);
        QCOMPARE(Control<QListWidget>(form, "LibListBox")->toolTip(),
                 QString("Double click to add calibration point"));
        QCOMPARE(Control<QTableWidget>(form, "CalPointsStringGrid")->toolTip(),
                 QString("Double click to remove calibration point"));
        QCOMPARE(Control<QTableWidget>(form, "CalPointsStringGrid")->rowCount(), 1);
        QCOMPARE(Control<QTableWidget>(form, "CalPointsStringGrid")->columnCount(), 4);
        QVERIFY(Control<QPlainTextEdit>(form, "ResultsMemo")->isReadOnly());
        // A size of -1 means that no spectrum is loaded yet.
        QCOMPARE(form.Tool().Spectrum.Size, -1);
        for (const char* glyph : {"OpenSpectrumButton", "OpenLibButton", "ClearCalPointsButton"}) {
            QVERIFY2(!Control<QPushButton>(form, glyph)->icon().isNull(), glyph);
        }
    }

    // From the main window's sample to its new calibration: candidates from
    // its peak list, the present calibration in the memo, three located
    // peaks as points, OK.
    void calibrateSample() {
        ScriptedPrompt prompt;
        TCalibrationToolForm form(prompt, '.');
        TSampleFile sample = ThreeLineSample();
        // The script sees the sample as the window shows it: three candidates from its peaks, and
        // the file calibration in the 11-line memo.
        ActInModal(form, [&] {
            auto* list = Control<QListWidget>(form, "LibListBox");
            QCOMPARE(list->count(), 3);
            QCOMPARE(list->item(2)->text(), QString("Cs137 - (662keV)"));
            const QStringList memo = MemoLines(form);
            QCOMPARE(memo.size(), 11);
            QCOMPARE(memo[0], QString("Energy calibration"));
            QCOMPARE(memo[3], QString("C1: 0.750000"));
            QCOMPARE(memo[6], QString("Peak width calibration"));
            QCOMPARE(form.Tool().Zoom, 1.0);

            for (int i = 0; i < 3; ++i) {
                AddLinePoint(form, i, Lines[i].Energy);
            }
            // The position field shows the last located peak, Cs137: 662 + 20.5 = 682.5.
            QCOMPARE(Control<QLineEdit>(form, "PeakPositionEdit")->text(), QString("682.5"));
            // The header row plus one row per added point.
            QCOMPARE(Control<QTableWidget>(form, "CalPointsStringGrid")->rowCount(), 4);
            QCOMPARE(Cell(form, 0, 0), QString("Name"));
            QCOMPARE(Cell(form, 1, 0), QString("Co57"));
            QCOMPARE(Cell(form, 1, 1), QString("122"));
            QCOMPARE(Cell(form, 1, 2), QString("142.5"));
            QCOMPARE(Cell(form, 3, 2), QString("682.5"));
            QVERIFY(Control<QPushButton>(form, "ApplyButton")->isEnabled());
            // Once a fit exists, the memo starts with the spectrum's ADC and reference voltage
            // instead of the file calibration.
            QCOMPARE(MemoLines(form)[0], QString("ADC:256ch; Vref:2000mV;"));
            QVERIFY(MemoLines(form).contains("Correlation = 1.000000"));
            SaveGrab(form, "CalibrationTool_sample.png");
            QTest::mouseClick(Control<QPushButton>(form, "ApplyButton"), Qt::LeftButton);
        });
        QVERIFY(form.CalibrateSample(sample));
        // Channel = energy + 20.5 through all three points.
        QCOMPARE(sample.CalibrationType, std::uint8_t(0));
        // All three points lie on channel = 20.5 + 1.0 * energy, so the fit recovers these
        // coefficients.
        QVERIFY(qAbs(sample.Calibration.ECal.C0 - 20.5f) < 1e-3f);
        QVERIFY(qAbs(sample.Calibration.ECal.C1 - 1.0f) < 1e-5f);
        QCOMPARE(sample.Calibration.ECal.C3, 0.0f); // three points: a parabola
        // The Gaussians have sigma 5 channels, so the width fit lands near 5; the tolerance allows
        // for the binned counts and the background.
        QVERIFY(qAbs(sample.Calibration.WCal.W0 - 5.0f) < 0.3f);

        // The points survive; closing without OK leaves the sample alone.
        TSampleFile again = ThreeLineSample();
        // The same form opens again with its points kept, but its memo shows the new sample's
        // calibration.
        ActInModal(form, [&] {
            QCOMPARE(Control<QTableWidget>(form, "CalPointsStringGrid")->rowCount(), 4);
            QVERIFY(Control<QPushButton>(form, "ApplyButton")->isEnabled());
            QCOMPARE(MemoLines(form)[0], QString("Energy calibration"));
            form.reject();
        });
        QVERIFY(!form.CalibrateSample(again));
        const TSampleFile fresh = ThreeLineSample();
        // A byte-for-byte comparison proves that reject left every field of the sample untouched.
        QCOMPARE(std::memcmp(&again, &fresh, sizeof(again)), 0);
    }

    // The four ROI buttons move the markers and relocate the peak; lin/log
    // redraws the spectrum on the other scale.
    void roiButtonsAndLogView() {
        ScriptedPrompt prompt;
        TCalibrationToolForm form(prompt, '.');
        TSampleFile sample = ThreeLineSample();
        ActInModal(form, [&] {
            const int peak = PeakChannel(Lines[1].Energy);
            // Ba133 at 356 keV: peak channel 376.
            SelectRoi(form, peak - 15, peak + 16);
            const TCalibrationTool& tool = form.Tool();
            QCOMPARE(tool.Marker1, peak - 15);
            QCOMPARE(tool.Marker2, peak + 16);
            const struct {
                const char* Button;
                int Marker1, Marker2;
            } steps[] = {{"RoiShiftLeftButton", peak - 16, peak + 15},
                         {"RoiShiftRightButton", peak - 15, peak + 16},
                         {"BiggerRoiButton", peak - 15, peak + 17},
                         {"SmallerRoiButton", peak - 14, peak + 17}};
            // Each step starts from the previous markers. Shift left moves both markers down by 1
            // and shift right moves them back. Bigger raises Marker2 by 1, smaller raises Marker1
            // by 1. The ROI's offset follows Marker1 every time.
            for (const auto& step : steps) {
                QTest::mouseClick(Control<QPushButton>(form, step.Button), Qt::LeftButton);
                QCOMPARE(tool.Marker1, step.Marker1);
                QCOMPARE(tool.Marker2, step.Marker2);
                QCOMPARE(tool.Roi.Offset, step.Marker1);
            }
            QCOMPARE(Control<QLineEdit>(form, "PeakPositionEdit")->text(), tool.PositionText());
            QWidget* view = AnyControl(form, "SpectrumPaintBox");
            const QImage linear = view->grab().toImage();
            QTest::mouseClick(Control<QCheckBox>(form, "LinLogCheckBox"), Qt::LeftButton);
            const QImage logarithmic = view->grab().toImage();
            QVERIFY(linear != logarithmic);
            // Flat 100 counts: a bar of a 20th of the height in linear view,
            // log 100 / log max in logarithmic view.
            QCOMPARE(linear.pixelColor(50, 166 - 30), QColor(Qt::white));
            QCOMPARE(logarithmic.pixelColor(50, 166 - 30), QColor(Qt::black));
            form.reject();
        });
        form.CalibrateSample(sample);
    }

    // A window narrowed for a small screen squeezes the spectrum view: the
    // last channels still show and a click still reaches them.
    void aNarrowedSpectrumViewShowsAndReachesEveryChannel() {
        ScriptedPrompt prompt;
        TCalibrationToolForm form(prompt, '.');
        TSampleFile sample = ThreeLineSample();
        ActInModal(form, [&] {
            // 780 is 263 pixels narrower than the opening width, and the spectrum view loses
            // exactly those 263 pixels.
            form.resize(780, 440);
            QTRY_COMPARE(form.size(), QSize(780, 440));
            QWidget* view = AnyControl(form, "SpectrumPaintBox");
            QCOMPARE(view->width(), 1024 - 263);
            // The zoom stays at 1 while the view narrows, so channels are squeezed into column =
            // channel * width / 1024; Cs137 at channel 682 lands near column 506.
            QCOMPARE(form.Tool().Zoom, 1.0);
            // The Cs137 peak (channel 682) reaches near the top of the view
            // at two thirds of its width.
            const QImage image = view->grab().toImage();
            const int peakColumn = PeakChannel(Lines[2].Energy) * view->width() / 1024;
            bool drawn = false;
            for (int x = peakColumn - 1; x <= peakColumn + 1; ++x) {
                drawn = drawn || image.pixelColor(x, 20) == QColor(Qt::black);
            }
            QVERIFY(drawn);
            // A click in the last column must map back to one of the last channels rather than
            // stop at the view's unsqueezed width.
            QTest::mouseClick(view, Qt::RightButton, {}, QPoint(view->width() - 1, 80));
            QVERIFY2(form.Tool().Marker2 >= 1020, qPrintable(QString::number(form.Tool().Marker2)));
            form.grab().save(QString(ZK_TEST_OUTPUT_DIR) + "/calibration-narrowed.png");
            form.reject();
        });
        form.CalibrateSample(sample);
    }

    // The grid's selected point is red in both views; a double click removes
    // it, the clear button all of them.
    void selectRemoveAndClearPoints() {
        ScriptedPrompt prompt;
        TCalibrationToolForm form(prompt, '.');
        TSampleFile sample = ThreeLineSample();
        ActInModal(form, [&] {
            for (int i = 0; i < 3; ++i) {
                AddLinePoint(form, i, Lines[i].Energy);
            }
            auto* grid = Control<QTableWidget>(form, "CalPointsStringGrid");
            // Grid row 2 is the second point, because row 0 is the header; the tool counts points
            // from 0, hence SelectedPoint 1.
            const QPoint second = grid->visualRect(grid->model()->index(2, 0)).center();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second);
            QCOMPARE(form.SelectedPoint(), 1);
            const QImage view = AnyControl(form, "SpectrumPaintBox")->grab().toImage();
            const int x = PeakChannel(Lines[1].Energy); // position 376.5, one pixel per channel
            // At zoom 1, position 376.5 is drawn in column 376; the selected point is red and the
            // others blue.
            QCOMPARE(view.pixelColor(x, 20), QColor(Qt::red));
            QCOMPARE(view.pixelColor(PeakChannel(Lines[0].Energy), 20), QColor(Qt::blue));

            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, second);
            // The header plus the two remaining points; Cs137 moves up from row 3 to row 2.
            QCOMPARE(grid->rowCount(), 3);
            QCOMPARE(Cell(form, 2, 0), QString("Cs137"));
            QVERIFY(Control<QPushButton>(form, "ApplyButton")->isEnabled());

            // The clear button asks first: No keeps the points, Yes clears them.
            prompt.Confirmations = {false, true};
            QTest::mouseClick(Control<QPushButton>(form, "ClearCalPointsButton"), Qt::LeftButton);
            QCOMPARE(grid->rowCount(), 3);
            // The prompt records each question as title|text.
            QCOMPARE(prompt.Questions,
                     QStringList{"Clear calibration points|Remove all calibration points?"});
            QTest::mouseClick(Control<QPushButton>(form, "ClearCalPointsButton"), Qt::LeftButton);
            QCOMPARE(grid->rowCount(), 1);
            QCOMPARE(prompt.Questions.size(), 2);
            QCOMPARE(Cell(form, 0, 0), QString("Name")); // the header stays, as a plain row
            // With no points left, OK is disabled again and the memo is emptied.
            QVERIFY(!Control<QPushButton>(form, "ApplyButton")->isEnabled());
            QCOMPARE(Control<QPlainTextEdit>(form, "ResultsMemo")->toPlainText(), QString());
            form.reject();
        });
        QVERIFY(!form.CalibrateSample(sample));
    }

    void textFiles_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("size");
        QTest::addColumn<double>("zoom");
        // The expected zoom is given per file: 2 for 300 and 512 channels, 5 for 256.
        QTest::newRow("ZEMA") << ZemaText(SmallZemaCounts()) << "Calibration - ZEMA" << 300 << 2.0;
        QTest::newRow("Vintrava") << VintravaText() << "Calibration - Vintrava" << 256 << 5.0;
        QTest::newRow("HELIOMAT7xx") << HeliomatText() << "Calibration - HELIOMAT7xx" << 512 << 2.0;
    }

    // The open-spectrum button reads the file into the tool's spectrum and
    // names its layout in the caption; the view follows at the layout's zoom.
    void textFiles() {
        QFETCH(QByteArray, text);
        QFETCH(QString, caption);
        QFETCH(int, size);
        QFETCH(double, zoom);
        ScriptedPrompt prompt;
        TCalibrationToolForm form(prompt, '.');
        form.show();
        // The data tag is used as the file name, so each row writes its own file in Dir.
        prompt.FileNames.push_back(WriteFile(Dir, QTest::currentDataTag(), text));
        QTest::mouseClick(Control<QPushButton>(form, "OpenSpectrumButton"), Qt::LeftButton);
        QCOMPARE(prompt.OpenDialogs.size(), 1);
        // An empty filter means the dialog offers every file.
        QCOMPARE(prompt.OpenDialogs[0].Filter, QString()); // any file
        QCOMPARE(form.windowTitle(), caption);
        QCOMPARE(form.Tool().Spectrum.Size, size);
        QCOMPARE(form.Tool().Zoom, zoom);
        QVERIFY(prompt.Messages.isEmpty());
        // Sets a ROI so that the saved picture also shows the band and the peak view.
        SelectRoi(form, 90, 110);
        SaveGrab(form, QString("CalibrationTool_%1.png").arg(QTest::currentDataTag()));
    }

    // Cancelled dialogs and files that are no spectrum change nothing and
    // say nothing; a header that is not a number says so and the window
    // carries on.
    void unreadableTextFiles() {
        ScriptedPrompt prompt;
        TCalibrationToolForm form(prompt, '.');
        form.show();
        auto* open = Control<QPushButton>(form, "OpenSpectrumButton");
        // A cancelled dialog (empty name), binary junk and a missing path. The junk is given with
        // an explicit length of 9 because it contains a NUL byte that would otherwise end the
        // string.
        prompt.FileNames = {QString(), WriteFile(Dir, "junk.txt", QByteArray("\x01\xff junk\0", 9)),
                            Dir.filePath("missing.txt")};
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(open, Qt::LeftButton);
        }
        QCOMPARE(form.windowTitle(), QString("dCALIBRATION"));
        QCOMPARE(form.Tool().Spectrum.Size, -1);
        QVERIFY(prompt.Messages.isEmpty());

        prompt.FileNames = {
            WriteFile(Dir, "bad.txt", ZemaText(SmallZemaCounts(), "512 ch", "2 kV"))};
        QTest::mouseClick(open, Qt::LeftButton);
        QCOMPARE(prompt.Messages.size(), 1);
        QVERIFY2(prompt.Messages[0].contains("bad.txt"), qPrintable(prompt.Messages[0]));
        QCOMPARE(form.windowTitle(), QString("dCALIBRATION"));
        QVERIFY(form.isVisible());
    }

    // A spectrum without ADC resolution gives every point the voltage 0, so
    // the energy-versus-voltage fit is singular: the message comes through
    // the prompt, the memo stays empty, the window stays usable.
    void singularFitShownAndWindowCarriesOn() {
        ScriptedPrompt prompt;
        TCalibrationToolForm form(prompt, '.');
        TSampleFile sample = ThreeLineSample();
        // The same counts as the sample, with resolution "0 ch", so the loaded spectrum has ADC
        // resolution 0.
        const QString noAdc = WriteFile(Dir, "no-adc.txt", ZemaText(SampleCounts(sample), "0 ch"));
        ActInModal(form, [&] {
            prompt.FileNames = {noAdc};
            QTest::mouseClick(Control<QPushButton>(form, "OpenSpectrumButton"), Qt::LeftButton);
            QCOMPARE(form.Tool().Spectrum.AdcResolution, 0);
            AddLinePoint(form, 0, Lines[0].Energy);
            AddLinePoint(form, 1, Lines[1].Energy);
            // The fit is attempted after the second point and fails with the solver's message.
            QCOMPARE(prompt.Messages.size(), 1);
            QVERIFY2(prompt.Messages[0].startsWith("Error in GaussJordan"),
                     qPrintable(prompt.Messages[0]));
            // Both points stay in the grid even though their fit failed.
            QCOMPARE(Control<QTableWidget>(form, "CalPointsStringGrid")->rowCount(), 3);
            QCOMPARE(Control<QPlainTextEdit>(form, "ResultsMemo")->toPlainText(), QString());
            QVERIFY(form.isVisible());
            SaveGrab(form, "CalibrationTool_singular.png");
            // The window goes on working: clearing the points needs no fit.
            prompt.Confirmations = {true};
            QTest::mouseClick(Control<QPushButton>(form, "ClearCalPointsButton"), Qt::LeftButton);
            QCOMPARE(Control<QTableWidget>(form, "CalPointsStringGrid")->rowCount(), 1);
            QVERIFY(!Control<QPushButton>(form, "ApplyButton")->isEnabled());
            form.reject();
        });
        QVERIFY(!form.CalibrateSample(sample));
        // Closing the window adds no second message.
        QCOMPARE(prompt.Messages.size(), 1);
    }

    // The library button's dialog, and a library that replaces the
    // candidates but keeps the points.
    void openLibrary() {
        ScriptedPrompt prompt;
        TCalibrationToolForm form(prompt, '.');
        TSampleFile sample = ThreeLineSample();
        const QString library =
            WriteFile(Dir, "NaI_Library.txt",
                      "Cs-137 long name\t661.7\t85.1\r\nbad\tx\t1\r\nK40\t1460.8\t10.7\r\n");
        ActInModal(form, [&] {
            AddLinePoint(form, 0, Lines[0].Energy);
            auto* button = Control<QPushButton>(form, "OpenLibButton");
            prompt.FileNames = {QString(), Dir.filePath("missing.txt"), library};
            for (int i = 0; i < 3; ++i) {
                QTest::mouseClick(button, Qt::LeftButton);
                // The cancelled dialog and the missing file leave the sample's three candidates in
                // place.
                if (i < 2) {
                    QCOMPARE(Control<QListWidget>(form, "LibListBox")->count(), 3);
                }
            }
            const TFileDialogOptions& dialog = prompt.OpenDialogs.last();
            QCOMPARE(dialog.FileName, QString("NaI_Library.txt"));
            QCOMPARE(dialog.DefaultExtension, QString("txt"));
            // The filter uses | to separate its description from its pattern.
            QCOMPARE(dialog.Filter, QString("NaI library files (*.txt)|*.txt"));
            auto* list = Control<QListWidget>(form, "LibListBox");
            QCOMPARE(list->count(), 2);
            // The long name appears cut to its first five characters, and 661.7 keV is shown
            // rounded to 662.
            QCOMPARE(list->item(0)->text(), QString("Cs-13 - (662keV)"));
            // Replacing the candidates keeps the Co57 point added earlier.
            QCOMPARE(Control<QTableWidget>(form, "CalPointsStringGrid")->rowCount(), 2);
            QVERIFY(prompt.Messages.isEmpty());
            form.reject();
        });
        form.CalibrateSample(sample);
    }

    // Untranslated and in German: every text of the tool that the catalogue
    // covers changes, and the window is laid out for the longer texts.
    void germanWindow() {
        QTranslator german;
        QVERIFY(german.load(QString(GermanCatalogue)));
        // The translator is installed before the form is built, so its texts are translated from
        // the start.
        QVERIFY(QCoreApplication::installTranslator(&german));
        ScriptedPrompt prompt;
        // Built with ',' as decimal separator, so the memo and grid numbers show decimal commas.
        // The unique_ptr lets the form be destroyed before the translator is removed.
        auto form = std::make_unique<TCalibrationToolForm>(prompt, ',');
        TSampleFile sample = ThreeLineSample();
        ActInModal(*form, [&] {
            QCOMPARE(form->windowTitle(), QString("Kalibrierung"));
            QCOMPARE(Control<QLabel>(*form, "Label1")->text(), QString("Lage (Kanal)"));
            QCOMPARE(Control<QLabel>(*form, "Label3")->text(), QString("Halbwertsbreite [%]"));
            QCOMPARE(Control<QLabel>(*form, "Label4")->text(), QString("Spektrumansicht"));
            QCOMPARE(Control<QListWidget>(*form, "LibListBox")->toolTip(),
                     QString("Doppelklick fügt einen Kalibrierpunkt hinzu"));
            QCOMPARE(MemoLines(*form)[0], QString("Energiekalibrierung"));
            QCOMPARE(MemoLines(*form)[3], QString("C1: 0,750000"));
            for (int i = 0; i < 3; ++i) {
                AddLinePoint(*form, i, Lines[i].Energy);
            }
            QCOMPARE(Cell(*form, 0, 1), QString("Energie"));
            QCOMPARE(Cell(*form, 1, 2), QString("142,5"));
            QVERIFY(MemoLines(*form).contains("Kanal [Kan] vs. Energie [keV]"));
            QVERIFY(MemoLines(*form).contains("Korrelation = 1,000000"));
            // No quoted English text is left on screen but those German
            // writes alike.
            QStringList shown = {form->windowTitle()};
            // Collects every visible text (labels, tooltips, grid headers, memo lines) to check
            // that no translatable English text remains.
            for (QLabel* l : form->findChildren<QLabel*>()) {
                shown << l->text();
            }
            for (QWidget* w : form->findChildren<QWidget*>()) {
                shown << w->toolTip();
            }
            for (int c = 0; c < 4; ++c) {
                shown << Cell(*form, 0, c);
            }
            shown << MemoLines(*form);
            for (const QString& text : ToolTexts) {
                if (!SameInGerman.contains(text)) {
                    QVERIFY2(!shown.contains(text), qPrintable(text));
                }
            }
            SaveGrab(*form, "CalibrationTool_de.png");
            form->reject();
        });
        form->CalibrateSample(sample);
        // The form goes first, then the translator is removed, both while the local translator
        // still exists.
        form.reset();
        QCoreApplication::removeTranslator(&german);
    }

    // The compiled catalogue holds a finished German text for every
    // translatable text of the tool.
    void catalogueTranslatesEveryToolText() {
        QTranslator german;
        QVERIFY(german.load(QString(GermanCatalogue)));
        QCOMPARE(german.language(), QString("de"));
        for (const QString& text : ToolTexts) {
            const QString translated =
                german.translate("TCalibrationToolForm", text.toUtf8().constData());
            QVERIFY2(!translated.isEmpty(), qPrintable("no German text for " + text));
            if (!SameInGerman.contains(text)) {
                QVERIFY2(translated != text, qPrintable("left in English: " + text));
            }
        }
    }

    void translationFollowsTheFirstInterfaceLanguage_data() {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<bool>("installed");
        // Only the first listed language decides: any German region, or plain "de", installs
        // German. English first, Danish or an empty list installs nothing.
        QTest::newRow("German") << QStringList{"de-DE", "en-US"} << true;
        QTest::newRow("Austrian German") << QStringList{"de-AT"} << true;
        QTest::newRow("plain de") << QStringList{"de"} << true;
        QTest::newRow("English first") << QStringList{"en-US", "de-DE"} << false;
        QTest::newRow("Danish is not German") << QStringList{"da-DK"} << false;
        QTest::newRow("none") << QStringList{} << false;
    }

    void translationFollowsTheFirstInterfaceLanguage() {
        QFETCH(QStringList, languages);
        QFETCH(bool, installed);
        // InstallTranslation reports whether it installed a translator.
        QCOMPARE(InstallTranslation(*QCoreApplication::instance(), languages), installed);
        const QString caption = QCoreApplication::translate("TCalibrationToolForm", "dCALIBRATION");
        QCOMPARE(caption, QString(installed ? "Kalibrierung" : "dCALIBRATION"));
        // Leave the application untranslated for the next case.
        for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            // findChildren finds only translators parented to the application; each one is removed
            // before it is deleted.
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }
};

// Creates the application that the widgets need and runs the slots in order of declaration.
QTEST_MAIN(CalibrationToolFormTest)
#include "CalibrationToolFormTest.moc"
