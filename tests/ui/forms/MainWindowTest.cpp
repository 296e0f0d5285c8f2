/*
 * Drives the main analysis window through a ScriptedPrompt, which answers the form's dialogs from
 * queued FileNames and Confirmations and records the Messages, Questions and save dialogs the form
 * produces. Samples are built in memory by PeakSample and either written to a temporary directory
 * and opened through the menu, or handed straight to the form's workstation with helpers such as
 * OpenMeasured and OpenBackgroundSample, bypassing any dialog. The tests check the start state,
 * the menus, opening and refusing files, background subtraction messages, comment storage, a
 * failed save, the hook for a peak list editor, clipping and escaped errors. They also check the
 * exact layout at the reference size and its growth and shrinking, the width of the port box, and
 * zooming and peak selection on the spectrum. Screenshots are saved to ZK_TEST_OUTPUT_DIR for
 * inspection only.
 */
#include "SampleFixtures.h"
#include "ScriptedPrompt.h"
#include "SessionFixtures.h"
#include "core/SampleFiles.h"
#include "library/PeakListEditor.h"
#include "ui/PaekAnalyserForm.h"
#include "ui/WindowFonts.h"
#include "widgets/PaintBox.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QWheelEvent>
#include <QtTest>

#include <cmath>

namespace {

// The size parameter lets a test build a background of 512 channels that does not fit a
// 1024-channel sample; both peaks and the comment stay the same at any size.
TSampleFile PeakSample(int size) {
    TSampleFile s = GaussianPeakSample(size, 500);
    s.Calibration.ECal = {0, 1, 0.000001f, 0};
    AddPeak(s, "Cs137", 500, 85);
    AddPeak(s, "K40", 900, 10.7f);
    TextToComment(s, "plot 7");
    return s;
}

// A peak list editor that confirms a list of one peak, or not, or fails
// with `Error`.
class TEditor : public TPeakListEditor {
public:
    // When true, GetPeakList reports a one-peak list with the user-edit origin and returns true.
    bool Confirm = false;
    const char* Error = nullptr;
    // Counted before the Error check, so the calls that throw are included too.
    int Calls = 0;
    bool GetPeakList(TPeakList& list, QString& origin) override {
        ++Calls;
        if (Error != nullptr) {
            // The throw comes before Confirm is looked at, so a failing call never changes the
            // list or the origin.
            throw std::runtime_error(Error);
        }
        if (Confirm) {
            // One peak is enough to tell a taken-over list from the sample's two peaks in the
            // selection box.
            list.Size = 1;
            origin = EditedByUserOrigin;
        }
        return Confirm;
    }
};

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Writes the sample under the given name and returns its path; several tests reuse "soil.vtb",
    // and each call overwrites it.
    QString WriteSample(const char* name, const TSampleFile& s) {
        QString error;
        const QString path = dir.filePath(name);
        if (!WriteSampleFile(path, s, error)) {
            qFatal("cannot write fixture");
        }
        return path;
    }

private slots:
    void initTestCase() { LoadWindowFonts(); }

    void startShowsMessagesAndEmptyOrigins() {
        ScriptedPrompt prompt;
        TPaekAnalyserForm form(prompt);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // With no sample loaded, the caption is the program name and version, and both plots carry
        // their empty-state messages.
        QCOMPARE(form.windowTitle(), QString("Zel Korda Works 2.0.4"));
        QCOMPARE(form.LastRun().SpectrumPlot.Message, QString("Open or load sample"));
        QCOMPARE(form.LastRun().BackgroundPlot.Message,
                 QString("No valid background sample assigned"));
        // Four origin rows are always listed, with the background's row last, even when the
        // origins are still empty.
        QCOMPARE(form.OriginsListBox->count(), 4);
        QCOMPARE(form.OriginsListBox->item(3)->text(), QString("Background spectrum: "));
        QVERIFY(form.ResultRichEdit->toPlainText().isEmpty());
        // The client size of 1046x643 is the reference size that the layout test starts from and
        // returns to.
        QCOMPARE(form.centralWidget()->size(), QSize(1046, 643));
        QCOMPARE(form.SpectrumPaintBox->geometry(), QRect(8, 32, 1028, 241));
        QCOMPARE(form.CommentEdit->text(), QString("Add a comment"));
        QCOMPARE(form.ComPortComboBox->placeholderText(), QString("Connect"));
        form.grab().save(QString(ZK_TEST_OUTPUT_DIR) + "/main-start.png");
    }

    void menuHasEveryCaptionInOrder() {
        ScriptedPrompt prompt;
        TPaekAnalyserForm form(prompt);
        QStringList titles;
        for (QAction* a : form.menuBar()->actions()) {
            titles << a->text();
        }
        QCOMPARE(titles,
                 QStringList({"Sample", "Library", "Calibration", "Zel-Korda", "Tools", "Help"}));
        QStringList sample;
        for (QAction* a : form.menuBar()->actions()[0]->menu()->actions()) {
            // Separators are written as "-" so the expected list also checks where the menu is
            // divided into groups.
            sample << (a->isSeparator() ? "-" : a->text());
        }
        QCOMPARE(sample, QStringList({"Read", "Open", "Recent Files", "Save",
                                      QString::fromUtf8("Save As…"), "Import", "Export", "-",
                                      "Use as background", "-", "Print protocol", "-", "Quit"}));
        QCOMPARE(form.MenuAction({"Sample", "Quit"})->shortcut(), QKeySequence("Ctrl+Q"));
        QVERIFY(form.MenuAction({"Sample", "Open"})->isEnabled());
        // Open uses the platform's standard binding, while Quit is fixed to Ctrl+Q.
        QCOMPARE(form.MenuAction({"Sample", "Open"})->shortcut(), QKeySequence(QKeySequence::Open));
        // MenuAction follows the captions through a submenu, here three levels deep.
        QVERIFY(form.MenuAction({"Calibration", "Efficiency", "Transfer"}) != nullptr);
    }

    void openSampleAnalysesAndShowsIt() {
        const QString path = WriteSample("soil.vtb", PeakSample(1024));
        ScriptedPrompt prompt;
        TPaekAnalyserForm form(prompt);
        form.show();
        // The queued name answers the open dialog that the Open action shows.
        prompt.FileNames = {path};
        form.MenuAction({"Sample", "Open"})->trigger();
        QCOMPARE(form.windowTitle(), QDir::toNativeSeparators(path));
        // Both peaks of PeakSample are listed, named by nuclide and energy, with the first one
        // selected.
        QCOMPARE(form.PeakSelectionListBox->count(), 2);
        QCOMPARE(form.PeakSelectionListBox->item(0)->text(), QString("Cs137; 500keV"));
        QCOMPARE(form.PeakSelectionListBox->currentRow(), 0);
        QCOMPARE(form.CommentEdit->text(), QString("plot 7"));
        QVERIFY(form.SampleInfoEdit->text().startsWith("Zel-Korda SN: 0; Weight: "));
        const QString report = form.ResultRichEdit->toPlainText();
        QVERIFY2(report.startsWith("Cs137, 500keV: R: "), qPrintable(report));
        QCOMPARE(form.LastRun().RoiPlot.Kind, TPlotKind::Roi);
        QCOMPARE(form.OriginsListBox->item(0)->text(),
                 QString("Energy/Peak width calibration: soil.vtb"));

        // Detailed results add the diagnostic line of the second peak.
        form.DetailedResultsCheckBox->click();
        QCOMPARE(form.ResultRichEdit->document()->blockCount(), 2);

        // Selecting the second peak moves the plots with it.
        form.PeakSelectionListBox->setCurrentRow(1);
        QCOMPARE(form.LastRun().SpectrumPlot.Selected, 1);
        form.grab().save(QString(ZK_TEST_OUTPUT_DIR) + "/main-sample.png");

        // Cursor readout over the spectrum: 1024 channels in 1028 pixels.
        QTest::mouseMove(form.SpectrumPaintBox, QPoint(330, 100));
        QVERIFY2(form.CursorInfoEdit->text().contains(", [330], "),
                 qPrintable(form.CursorInfoEdit->text()));
        QVERIFY(form.SpectrumPaintBox->CursorVisible());
        // The cursor inverts every pixel of its column and nothing beside it.
        const QImage withCursor = form.SpectrumPaintBox->grab().toImage();
        form.SpectrumPaintBox->ClearCursor();
        const QImage without = form.SpectrumPaintBox->grab().toImage();
        for (int y : {0, 10, 120, 240}) {
            QCOMPARE(withCursor.pixel(330, y) & 0xFFFFFF, ~without.pixel(330, y) & 0xFFFFFF);
            QCOMPARE(withCursor.pixel(331, y), without.pixel(331, y));
        }
        // The cursor is drawn again so that the check after AnalyseSample shows that the repaint
        // removed it.
        form.SpectrumPaintBox->ShowCursorLine(330);
        form.AnalyseSample();
        QVERIFY(!form.SpectrumPaintBox->CursorVisible()); // a repaint removes it
    }

    // A file of the right length that holds no sample is refused with the
    // reason, and the sample on show stays.
    void fileThatHoldsNoSampleIsRefused() {
        TSampleFile noSample = PeakSample(1024);
        // A size of 20603 is outside the 0..4096 range that the open check allows, and the message
        // below quotes it.
        noSample.Sample.Spectrum.Size = 20603;
        TextToComment(noSample, "not a sample");
        const QString path = WriteSample("soil.vtb", PeakSample(1024));
        const QString refused = WriteSample("x.vtb", noSample);
        ScriptedPrompt prompt;
        TPaekAnalyserForm form(prompt);
        // Two names are queued, one for each Open: the first loads the good sample and the second
        // tries the refused file.
        prompt.FileNames = {path, refused};
        form.MenuAction({"Sample", "Open"})->trigger();
        // The report is captured after the first open so the refused second open can be shown to
        // leave it untouched.
        const QString report = form.ResultRichEdit->toPlainText();
        form.MenuAction({"Sample", "Open"})->trigger();
        QCOMPARE(prompt.Messages,
                 QStringList{"Could not open " + QDir::toNativeSeparators(refused) +
                             "\nspectrum size 20603 is outside 0..4096"});
        QCOMPARE(form.CommentEdit->text(), QString("plot 7"));
        QCOMPARE(form.PeakSelectionListBox->count(), 2);
        QCOMPARE(form.ResultRichEdit->toPlainText(), report);
        // The form's state keeps the first sample's origin, not only its widgets.
        QCOMPARE(form.State().SampleOrigin, QString("soil.vtb"));
        QCOMPARE(form.OriginsListBox->item(0)->text(),
                 QString("Energy/Peak width calibration: soil.vtb"));
    }

    void backgroundSubtractionMessages() {
        ScriptedPrompt prompt;
        TPaekAnalyserForm form(prompt);
        OpenMeasured(form.Workstation(), PeakSample(1024));
        // A 512-channel background against a 1024-channel sample gives the size message when
        // subtraction is switched on.
        OpenBackgroundSample(form.Workstation(), PeakSample(512));
        form.BackgroundSubtractionCheckBox->click();
        QCOMPARE(prompt.Messages, QStringList{"Background spectrum size does not fit with "
                                              "sample, subtraction not possible"});
        // After the message the box stays checked even though no subtraction can take place.
        QVERIFY(form.BackgroundSubtractionCheckBox->isChecked());
        form.BackgroundSubtractionCheckBox->click();
        QCOMPARE(prompt.Messages.size(), 1); // unchecking says nothing

        TSampleFile shifted = PeakSample(1024);
        // Only the calibration's first coefficient differs, so the sizes fit and the calibration
        // message is the one that appears.
        shifted.Calibration.ECal.C0 = 2;
        OpenBackgroundSample(form.Workstation(), shifted);
        form.BackgroundSubtractionCheckBox->click();
        QCOMPARE(prompt.Messages.last(),
                 QString("Energy calibration of sample and background does not fit!"));
    }

    void useAsBackgroundCopiesTheWholeRecord() {
        ScriptedPrompt prompt;
        TPaekAnalyserForm form(prompt);
        OpenBackgroundSample(form.Workstation(), PeakSample(1024));
        // The measured sample is an empty record named a.vtb, loaded after the background.
        OpenMeasured(form.Workstation(), TSampleFile{}, "a.vtb");
        form.MenuAction({"Sample", "Use as background"})->trigger();
        // The background takes the measured record's Valid byte of 0 along with its origin,
        // instead of keeping the previously loaded background.
        QCOMPARE(form.State().BackgroundSample.Valid, std::uint8_t(0));
        QCOMPARE(form.State().BackgroundOrigin, QString("a.vtb"));
        QCOMPARE(form.OriginsListBox->item(3)->text(), QString("Background spectrum: a.vtb"));
    }

    void commentEditStoresTheCutText() {
        ScriptedPrompt prompt;
        TPaekAnalyserForm form(prompt);
        // The edit starts with the text "Add a comment", so it is cleared before typing.
        form.CommentEdit->clear();
        QTest::keyClicks(form.CommentEdit, "sieved");
        QCOMPARE(CommentToText(form.State().MeasuredSample), QString("sieved"));
        // Raising the edit's limit to 1000 lets all 300 characters reach the form. Comment[0] then
        // reads 255, so the cut at 255 is made when the text is stored in the sample.
        form.CommentEdit->setMaxLength(1000);
        QTest::keyClicks(form.CommentEdit, QString(300, 'x'));
        QCOMPARE(form.State().MeasuredSample.Comment[0], std::uint8_t(255));
    }

    // A sample whose Valid byte is 0 leaves nothing of the previous sample's
    // results on show.
    void invalidSampleClearsDescriptionAndReport() {
        TSampleFile invalid = PeakSample(1024);
        // Everything else in this sample is as valid as in the first one; only the Valid byte
        // differs.
        invalid.Valid = 0;
        const QString valid = WriteSample("valid.vtb", PeakSample(1024));
        const QString notValid = WriteSample("notvalid.vtb", invalid);
        ScriptedPrompt prompt;
        TPaekAnalyserForm form(prompt);
        prompt.FileNames = {valid, notValid};
        form.MenuAction({"Sample", "Open"})->trigger();
        QVERIFY(!form.ResultRichEdit->toPlainText().isEmpty());
        form.MenuAction({"Sample", "Open"})->trigger();
        QCOMPARE(form.windowTitle(), QDir::toNativeSeparators(notValid));
        QVERIFY(form.ResultRichEdit->toPlainText().isEmpty());
        // The description edit shows its start text again, and the spectrum plot shows its start
        // message again.
        QCOMPARE(form.SampleInfoEdit->text(), QString("Sample description"));
        QCOMPARE(form.LastRun().SpectrumPlot.Message, QString("Open or load sample"));
    }

    // A failed save shows the write error and keeps the caption.
    void failedSaveShowsTheErrorAndKeepsTheCaption() {
        ScriptedPrompt prompt;
        TPaekAnalyserForm form(prompt);
        OpenMeasured(form.Workstation(), PeakSample(1024));
        const QString opened = form.Workstation().Caption();
        // The folder "missing" does not exist, so writing x.vtb fails and the message must name
        // the file.
        prompt.FileNames = {dir.filePath("missing/x.vtb")};
        form.MenuAction({"Sample", "SaveAs"})->trigger();
        QCOMPARE(form.windowTitle(), opened);
        QCOMPARE(prompt.Messages.size(), 1);
        QVERIFY2(prompt.Messages[0].contains("x.vtb"), qPrintable(prompt.Messages[0]));
    }

    // "Library" -> "Edit" is there once the editor is given.
    void peakListEditorResultIsTakenOverOnlyWhenConfirmed() {
        // Each pass builds a new form, so the declined and confirmed edits start from the same
        // state.
        for (bool confirm : {false, true}) {
            ScriptedPrompt prompt;
            TPaekAnalyserForm form(prompt);
            OpenMeasured(form.Workstation(), PeakSample(1024), "sample.vtb");
            KeepValidSolverResults(form.Workstation());
            TEditor editor;
            editor.Confirm = confirm;
            QAction* edit = form.MenuAction({"Library", "Edit"});
            // Edit stays disabled until SetCommandWindows supplies an editor; the designated
            // initializer sets only PeakList.
            QVERIFY(!edit->isEnabled());
            form.SetCommandWindows({.PeakList = &editor});
            QVERIFY(edit->isEnabled());
            edit->trigger();
            // A declined edit keeps the sample's two peaks and origin; a confirmed one takes over
            // the editor's single peak and the user-edit origin.
            QCOMPARE(form.PeakSelectionListBox->count(), confirm ? 1 : 2);
            QCOMPARE(form.State().PeakListOrigin,
                     confirm ? EditedByUserOrigin : QString("sample.vtb"));
            // This holds on both passes, so doublet results are not valid after Edit, whether it
            // was declined or confirmed.
            QVERIFY(!form.State().DoubletResults.Valid);
        }
    }

    void clippingAsksFirst() {
        ScriptedPrompt prompt;
        TPaekAnalyserForm form(prompt);
        OpenMeasured(form.Workstation(), TSampleFile{}, "a.vtb");
        // The first clip is declined and leaves the clipped setup empty; the second is accepted
        // and copies the origin a.vtb. Both show the same "title|text" question.
        prompt.Confirmations = {false, true};
        QAction* clip = form.MenuAction({"Tools", "Clip analysis setup"});
        clip->trigger();
        QVERIFY(form.State().PostAnalysis.PeakListOrigin.isEmpty());
        clip->trigger();
        QCOMPARE(form.State().PostAnalysis.PeakListOrigin, QString("a.vtb"));
        QCOMPARE(prompt.Questions,
                 QStringList(2, "Clip actual analysis setup|Replace clipped analysis setup by "
                                "actual setup?"));
    }

    // An error that a command lets through ends the command with its message;
    // the program carries on.
    void anEscapedErrorIsShownAndTheProgramCarriesOn() {
        ScriptedPrompt prompt;
        TPaekAnalyserForm form(prompt);
        OpenMeasured(form.Workstation(), PeakSample(1024), "sample.vtb");
        TEditor editor;
        // The first two calls throw; each becomes one message and ends the command. The third,
        // confirmed call then succeeds, which shows the form still works after the errors.
        editor.Error = "Matrix is singular";
        form.SetCommandWindows({.PeakList = &editor});
        QAction* edit = form.MenuAction({"Library", "Edit"});
        edit->trigger();
        edit->trigger();
        editor.Error = nullptr;
        editor.Confirm = true;
        edit->trigger();
        QCOMPARE(editor.Calls, 3);
        QCOMPARE(prompt.Messages, QStringList(2, "Matrix is singular"));
        QCOMPARE(form.State().PeakListOrigin, EditedByUserOrigin);
    }

    // At the reference size every control has its reference geometry; a
    // larger window gives its extra width to the plots, the report, the
    // origins and the comment and its extra height to the plots, the peak
    // list and the report, and returning to the reference size restores it.
    void windowGrowsAndReturnsToTheReferenceLayout() {
        ScriptedPrompt prompt;
        TPaekAnalyserForm form(prompt);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QList<QPair<QWidget*, QRect>> reference = {
            {form.ComPortComboBox, QRect(8, 5, 65, 21)},
            {form.SampleInfoEdit, QRect(79, 5, 466, 21)},
            {form.CursorInfoEdit, QRect(551, 5, 153, 21)},
            {form.BackgroundSubtractionCheckBox, QRect(722, 5, 137, 17)},
            {form.LogViewCheckBox, QRect(865, 1, 65, 25)},
            {form.DetailedResultsCheckBox, QRect(936, 5, 97, 17)},
            {form.SpectrumPaintBox, QRect(8, 32, 1028, 241)},
            {form.BackgroundPaintBox, QRect(8, 279, 1028, 74)},
            {form.RoiPaintBox, QRect(8, 359, 331, 250)},
            {form.PeakSelectionListBox, QRect(345, 359, 153, 186)},
            {form.ResultRichEdit, QRect(504, 359, 532, 186)},
            {form.OriginsListBox, QRect(345, 551, 691, 58)},
            {form.CommentEdit, QRect(8, 615, 1028, 21)},
        };
        // The same check runs at the start, after growing and after each return to the reference
        // size.
        const auto expectReference = [&] {
            for (const auto& [control, geometry] : reference) {
                QCOMPARE(control->geometry(), geometry);
            }
        };
        expectReference();
        // Every caption fits its box at the reference size.
        for (QCheckBox* box : {form.BackgroundSubtractionCheckBox, form.LogViewCheckBox,
                               form.DetailedResultsCheckBox}) {
            QVERIFY2(box->sizeHint().width() <= box->width(), qPrintable(box->text()));
        }
        const QSize start = form.size();

        // 554 x 341 added to the 1046 x 643 client area gives exactly 1600 x 984.
        form.resize(start + QSize(554, 341));
        QTRY_COMPARE(form.centralWidget()->size(), QSize(1600, 984));
        QCOMPARE(form.LogViewCheckBox->geometry(), QRect(865, 1, 65, 25));
        QCOMPARE(form.SampleInfoEdit->geometry(), QRect(79, 5, 466, 21));
        const QRect spectrum = form.SpectrumPaintBox->geometry();
        const QRect background = form.BackgroundPaintBox->geometry();
        const QRect roi = form.RoiPaintBox->geometry();
        const QRect list = form.PeakSelectionListBox->geometry();
        const QRect report = form.ResultRichEdit->geometry();
        const QRect origins = form.OriginsListBox->geometry();
        const QRect comment = form.CommentEdit->geometry();
        QCOMPARE(spectrum.width(), 1028 + 554);
        QVERIFY(spectrum.height() > 241 + 100);
        // Gaps are kept: at the reference size the spectrum's bottom row is 32 + 241 - 1 = 272 and
        // the background starts at 279, a gap of 7; likewise 279 + 74 - 1 = 352 against the ROI
        // top at 359.
        QCOMPARE(background.top() - spectrum.bottom(), 279 - 272);
        QVERIFY(background.height() > 74);
        QCOMPARE(roi.top() - background.bottom(), 359 - 352);
        QVERIFY(roi.height() > 250 + 100);
        // The peak list keeps its width of 153 and grows in height exactly as much as the ROI plot
        // does.
        QCOMPARE(list.size(), QSize(153, 186 + roi.height() - 250));
        QCOMPARE(report.right(), spectrum.right());
        QCOMPARE(report.height(), list.height());
        QCOMPARE(origins.bottom(), roi.bottom());
        QCOMPARE(origins.size(), QSize(691 + 554, 58));
        // The comment line moves down by the whole added height of 341 and keeps its own height.
        QCOMPARE(comment.top(), 615 + 341);
        QCOMPARE(comment.right(), spectrum.right());
        form.grab().save(QString(ZK_TEST_OUTPUT_DIR) + "/main-grown.png");

        form.resize(start);
        QTRY_COMPARE(form.centralWidget()->size(), QSize(1046, 643));
        expectReference();

        // Down to 780 x 440 for a small screen: every control stays inside,
        // none comes to overlap another, the check boxes keep their widths.
        form.resize(form.minimumSize());
        QTRY_COMPARE(form.centralWidget()->size(), QSize(780, 440));
        const QRect client(QPoint(0, 0), form.centralWidget()->size());
        for (const auto& [control, geometry] : reference) {
            QVERIFY2(client.contains(control->geometry()), qPrintable(control->objectName()));
            for (const auto& [other, otherGeometry] : reference) {
                // Every pair of the 13 controls is checked, so any overlap fails the test.
                QVERIFY(control == other || !control->geometry().intersects(other->geometry()));
            }
            if (qobject_cast<QCheckBox*>(control)) {
                QCOMPARE(control->size(), geometry.size());
            }
        }
        // The description absorbs all 1046 - 780 = 266 pixels of lost width: 466 - 266 = 200.
        QCOMPARE(form.SampleInfoEdit->width(), 466 - 266);
        QVERIFY(form.BackgroundPaintBox->height() > 40);
        form.grab().save(QString(ZK_TEST_OUTPUT_DIR) + "/main-small.png");
        form.resize(start);
        QTRY_COMPARE(form.centralWidget()->size(), QSize(1046, 643));
        expectReference();
    }

    // The port box shows the whole chosen name: a long one widens it by the
    // width the description right of it gives up (keeping 150 pixels; a name
    // longer still is shortened in the middle, the tooltip naming it whole),
    // none or a short one keeps the reference layout. Grown, shrunk and back
    // at the reference size the window keeps the widened box.
    void portBoxShowsTheWholeName_data() {
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("widened");
        QTest::addColumn<bool>("shortened");
        // With no port, and with a short one such as COM1, the box keeps its reference width of
        // 65.
        QTest::newRow("none") << QString() << false << false;
        QTest::newRow("short") << "COM1" << false << false;
        QTest::newRow("USB adapter") << "/dev/ttyUSB0" << true << false;
        QTest::newRow("simulator") << "/tmp/zksim-4711" << true << false;
        // This name cannot fit even when the description is down to 150 pixels, so it must be
        // shortened.
        QTest::newRow("longer than the room")
            << "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0-of-the-bench-rack"
            << true << true;
    }

    void portBoxShowsTheWholeName() {
        QFETCH(QString, port);
        QFETCH(bool, widened);
        QFETCH(bool, shortened);
        ScriptedPrompt prompt;
        TPaekAnalyserForm form(prompt);
        form.SetPortListProvider(
            [port] { return port.isEmpty() ? QStringList() : QStringList{port}; });
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TPortComboBox* box = form.ComPortComboBox;
        box->showPopup();
        box->hidePopup();
        // Index -1 selects no entry, so SelectedPort is empty for the "none" row.
        box->setCurrentIndex(port.isEmpty() ? -1 : 0);
        QCOMPARE(form.SelectedPort(), port);
        QLineEdit* description = form.SampleInfoEdit;
        const QRect boxAtReference = box->geometry();
        const QRect descriptionAtReference = description->geometry();
        QCOMPARE(boxAtReference.topLeft(), QPoint(8, 5));
        QCOMPARE(boxAtReference.height(), 21);
        // At the reference size the box's right edge is 8 + 65 - 1 = 72, and the description
        // starts 7 pixels later, at 79.
        QCOMPARE(descriptionAtReference.left() - boxAtReference.right(), 79 - 72);
        // The description's right edge stays at 544 whatever the box does, so a widened box takes
        // its room only from the description's left side.
        QCOMPARE(descriptionAtReference.right(), 79 + 466 - 1);
        if (!widened) {
            QCOMPARE(boxAtReference.width(), 65);
        } else if (!shortened) {
            QCOMPARE(boxAtReference.width(), box->WidthFor(port));
            QVERIFY(boxAtReference.width() > 65);
        } else {
            QCOMPARE(descriptionAtReference.width(), 150);
        }
        QCOMPARE(box->ShownText() == port, !shortened);
        if (shortened) {
            // U+2026 is the ellipsis; the kept start "/dev/" and end "rack" show that the name is
            // cut in the middle.
            QVERIFY(box->ShownText().contains(QChar(0x2026)));
            QVERIFY(box->ShownText().startsWith("/dev/"));
            QVERIFY(box->ShownText().endsWith("rack"));
        }
        QCOMPARE(box->toolTip(), port);
        box->grab().save(QString(ZK_TEST_OUTPUT_DIR) + "/port-" + QTest::currentDataTag() + ".png");

        const QSize start = form.size();
        // The window is grown by 300 x 100 and then shrunk to its minimum; only the grown size
        // must give back exactly the reference geometry of the box and description.
        for (const QSize size : {start + QSize(300, 100), form.minimumSize()}) {
            form.resize(size);
            QTRY_COMPARE(form.size(), size);
            QCOMPARE(box->pos(), QPoint(8, 5));
            QVERIFY(box->width() >= 65);
            QVERIFY(description->x() > box->geometry().right());
            QVERIFY(description->width() >= 150);
            QVERIFY(description->geometry().right() < form.CursorInfoEdit->x());
            if (size.width() > start.width()) {
                QCOMPARE(box->geometry(), boxAtReference);
                QCOMPARE(description->geometry(), descriptionAtReference);
            }
        }
        form.resize(start);
        QTRY_COMPARE(form.size(), start);
        QCOMPARE(box->geometry(), boxAtReference);
        QCOMPARE(description->geometry(), descriptionAtReference);
    }

    // Drag, wheel, double-click and Home zoom the spectrum; the cursor reads
    // the zoomed channels, and a click next to a peak marker selects that peak.
    void spectrumZoomsAndSelectsPeaksByTheirMarkers() {
        const QString path = WriteSample("zoom.vtb", PeakSample(1024));
        ScriptedPrompt prompt;
        TPaekAnalyserForm form(prompt);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        prompt.FileNames = {path};
        form.MenuAction({"Sample", "Open"})->trigger();
        TPaintBox* box = form.SpectrumPaintBox;
        QVERIFY(form.RoiPaintBox->toolTip().contains("Grey bars"));

        // K40 at 900 keV lies on channel 900.81, drawn on column 901.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(898, 100));
        QCOMPARE(form.PeakSelectionListBox->currentRow(), 1);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(700, 100));
        QCOMPARE(form.PeakSelectionListBox->currentRow(), 1);

        QTest::mousePress(box, Qt::LeftButton, {}, QPoint(400, 100));
        // Dragging from pixel 400 to 600 on the unzoomed view sets the view to channels 400 to 600
        // inclusive.
        QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(600, 100));
        QCOMPARE(form.SpectrumView().First, 400);
        QCOMPARE(form.SpectrumView().Last, 600);
        // 201 channels in 1028 pixels: 5 pixels each.
        QTest::mouseMove(box, QPoint(100, 100));
        QVERIFY2(form.CursorInfoEdit->text().contains(", [420], "),
                 qPrintable(form.CursorInfoEdit->text()));
        // Cs137 at 500 keV (channel 500.25) now lies on column 501.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(502, 100));
        QCOMPARE(form.PeakSelectionListBox->currentRow(), 0);
        form.grab().save(QString(ZK_TEST_OUTPUT_DIR) + "/main-zoomed.png");

        QTest::mouseDClick(box, Qt::LeftButton, {}, QPoint(300, 100));
        // A double-click returns to the full view, which SpectrumView reports as Last = -1.
        QCOMPARE(form.SpectrumView().Last, -1);

        // Two notches of the wheel about the middle show 0.64 of the channels.
        QWheelEvent wheel(QPointF(514, 100), box->mapToGlobal(QPointF(514, 100)), QPoint(),
                          QPoint(0, 240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
        QCOMPARE(form.SpectrumView().Last - form.SpectrumView().First + 1, 655);
        // Home also returns to the full view.
        QTest::keyClick(box, Qt::Key_Home);
        QCOMPARE(form.SpectrumView().Last, -1);
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
