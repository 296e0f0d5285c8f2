// The instrument commands through the main window's menu, against the
// simulated instrument in the same process.
#include "ScriptedPrompt.h"
#include "instrument/forms/DownloadStatusForm.h"
#include "ui/PaekAnalyserForm.h"
#include "ui/ProgramStart.h"
#include "zksim/SimPort.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

namespace {

TSimMemory DemoMemory() {
    TDemoOptions options;
    options.StoredSamples = 3;
    options.BackgroundMode = true;
    return TSimMemory::Demo(options);
}

// Forwards to the progress window and grabs it after every sample, as a
// user would see it while the download blocks the program.
class TGrabbingProgress : public TDownloadProgress {
public:
    explicit TGrabbingProgress(TDownloadStatusForm& form) : Form(form) {}
    void Show() override { Form.Show(); }
    void ShowProgress(int received, int total, const QString& fileName) override {
        Form.ShowProgress(received, total, fileName);
        Images << Form.grab().toImage();
        Texts << Form.findChild<QLabel*>("RecievedRecordsLabel")->text() + "/" +
                     Form.findChild<QLabel*>("TotalRecordsLabel")->text() + " " +
                     Form.findChild<QLabel*>("FileNameLabel")->text();
        Visible << Form.isVisible();
    }
    void Hide() override { Form.Hide(); }
    bool CancelRequested() const override { return Form.CancelRequested(); }

    QList<QImage> Images;
    QStringList Texts;
    QList<bool> Visible;

private:
    TDownloadStatusForm& Form;
};

// Dark pixels (text) in a rectangle of an image.
int DarkPixels(const QImage& image, const QRect& area) {
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
        }
    }
    return dark;
}

} // namespace

class InstrumentMenuTest : public QObject {
    Q_OBJECT

    // "Read Memory" with `progress` in place of the progress window alone.
    static void ReadMemory(TPaekAnalyserForm& main, TDownloadProgress& progress) {
        main.SetCommandWindows({.Download = &progress});
        main.MenuAction({"Zel-Korda", "Read Memory"})->trigger();
    }

    void ChoosePort(TPaekAnalyserForm& main) {
        main.SetPortListProvider([] { return QStringList{"COM1"}; });
        main.ComPortComboBox->showPopup(); // rebuilds the list
        main.ComPortComboBox->hidePopup();
        main.ComPortComboBox->setCurrentIndex(0);
    }

private slots:
    void noPortSelectedTouchesNothing() {
        TSimulator sim(DemoMemory());
        ScriptedPrompt prompt;
        auto w = CreateProgramWindows(prompt, sim.Link());
        prompt.Messages.clear();
        QCOMPARE(w->Main->SelectedPort(), QString());
        w->Main->MenuAction({"Sample", "Read"})->trigger();
        QCOMPARE(prompt.Messages,
                 QStringList{"Com port not available! Port selected? Cable connected?"});
        QCOMPARE(w->Main->State().MeasuredSample.Valid, std::uint8_t(0));
        QCOMPARE(sim.Openings(), 0);
    }

    void readSampleShowsItsAnalysis() {
        TSimulator sim(DemoMemory());
        ScriptedPrompt prompt;
        auto w = CreateProgramWindows(prompt, sim.Link());
        TPaekAnalyserForm& main = *w->Main;
        ChoosePort(main);
        prompt.Messages.clear();
        main.MenuAction({"Sample", "Read"})->trigger();
        QVERIFY2(prompt.Messages.isEmpty(), qPrintable(prompt.Messages.join("; ")));
        // The sample read is not in any file yet: the caption is marked.
        QCOMPARE(main.windowTitle(), QString("* Sample read from instrument, not yet saved!"));
        QVERIFY(main.BackgroundSubtractionCheckBox->isChecked());
        QCOMPARE(main.State().BackgroundSample.Valid, std::uint8_t(1));
        QVERIFY(main.State().EWCalOrigin.startsWith("read from instrument SN:"));
        QVERIFY(!main.ResultRichEdit->toPlainText().isEmpty());
        QCOMPARE(main.LastRun().SpectrumPlot.Kind, TPlotKind::Spectrum);
        QVERIFY(!QApplication::overrideCursor()); // the busy cursor has gone
        main.grab().save(QString(ZK_TEST_OUTPUT_DIR) + "/main-instrument.png");
    }

    // The progress window is shown and painted before the first sample and
    // after every sample, while the download blocks the program.
    void readMemoryPaintsTheProgressAfterEverySample() {
        TSimulator sim(DemoMemory());
        QTemporaryDir dir;
        ScriptedPrompt prompt;
        auto w = CreateProgramWindows(prompt, sim.Link());
        TPaekAnalyserForm& main = *w->Main;
        main.show();
        ChoosePort(main);
        prompt.Messages.clear();
        prompt.FileNames = {dir.filePath("lab.vtb")};
        TGrabbingProgress progress(*w->DownloadStatus);
        ReadMemory(main, progress);
        QCOMPARE(prompt.Messages.size(), 1);
        QVERIFY2(prompt.Messages[0].startsWith("Done!\n3 files written into " +
                                               QDir::toNativeSeparators(dir.path()) + ":\n"),
                 qPrintable(prompt.Messages[0]));
        QVERIFY(main.OutcomeStatusLabel->text().startsWith("3 samples downloaded into "));
        QCOMPARE(QDir(dir.path()).entryList({"lab_SN*_ID*_*.vtb"}, QDir::Files).size(), 3);
        QCOMPARE(progress.Texts.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(progress.Visible[i]);
            QVERIFY2(progress.Texts[i].startsWith(QString("%1/3 lab_SN").arg(i + 1)),
                     qPrintable(progress.Texts[i]));
            QVERIFY(progress.Texts[i].endsWith(QString("_%1.vtb").arg(i)));
            const QImage& image = progress.Images[i];
            // Count, total and file name are drawn, not just set.
            QVERIFY(DarkPixels(image, QRect(150, 12, 40, 16)) > 5);
            QVERIFY(DarkPixels(image, QRect(150, 34, 40, 16)) > 5);
            QVERIFY(DarkPixels(image, QRect(16, 76, 200, 16)) > 20);
        }
        progress.Images.last().save(QString(ZK_TEST_OUTPUT_DIR) + "/download-progress.png");
        QVERIFY(!w->DownloadStatus->isVisible());
    }

    // While the download blocks every other input, a click on Cancel gets
    // through; the download stops after the sample in hand and the message
    // names the files that stay.
    void cancelStopsTheDownloadAfterTheCurrentSample() {
        TSimulator sim(DemoMemory());
        QTemporaryDir dir;
        ScriptedPrompt prompt;
        auto w = CreateProgramWindows(prompt, sim.Link());
        TPaekAnalyserForm& main = *w->Main;
        main.show();
        ChoosePort(main);
        prompt.Messages.clear();
        prompt.FileNames = {dir.filePath("lab.vtb")};
        TDownloadStatusForm& form = *w->DownloadStatus;
        int commentKeys = 0;
        class TClickingProgress : public TGrabbingProgress {
        public:
            using TGrabbingProgress::TGrabbingProgress;
            std::function<void()> AfterFirst;
            void ShowProgress(int received, int total, const QString& fileName) override {
                if (received == 1 && AfterFirst) {
                    AfterFirst();
                }
                TGrabbingProgress::ShowProgress(received, total, fileName);
            }
        } progress(form);
        progress.AfterFirst = [&] {
            // Input to the main window is dropped, the click on Cancel is taken.
            QTest::keyClick(main.CommentEdit, Qt::Key_X);
            commentKeys = main.CommentEdit->text().count('x');
            QTest::mouseClick(form.CancelButton, Qt::LeftButton);
        };
        ReadMemory(main, progress);
        QCOMPARE(commentKeys, 0);
        QCOMPARE(progress.Texts.size(), 1);
        QCOMPARE(QDir(dir.path()).entryList({"lab_SN*_ID*_*.vtb"}, QDir::Files).size(), 1);
        QCOMPARE(prompt.Messages.size(), 1);
        QVERIFY2(prompt.Messages[0].startsWith("Download cancelled after 1 of 3 samples.\n"
                                               "1 file written into "),
                 qPrintable(prompt.Messages[0]));
        QVERIFY(prompt.Messages[0].endsWith("_0.vtb"));
        QCOMPARE(form.DownloadProgressBar->value(), 1);
        QCOMPARE(form.DownloadProgressBar->maximum(), 3);
        QVERIFY(!form.isVisible());
        QVERIFY(!QApplication::overrideCursor());
    }
};

QTEST_MAIN(InstrumentMenuTest)
#include "InstrumentMenuTest.moc"
