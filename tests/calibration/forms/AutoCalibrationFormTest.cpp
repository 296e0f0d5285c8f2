// The automatic calibration's window, its menu item and its offer after
// "Import": the window shows the result of the chosen line set and gives
// it back only on Accept; the main window hands an accepted result to the
// operation and changes nothing on Cancel.
#include "calibration/forms/AutoCalibrationForm.h"
#include "ModalScript.h"
#include "ScriptedPrompt.h"
#include "calibration/forms/CalibrationToolForm.h"
#include "core/SampleFiles.h"
#include "ui/PaekAnalyserForm.h"
#include "ui/WindowFonts.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

const QDir Examples(QStringLiteral(ZK_EXAMPLES_DIR));
const QString AutomaticItem = QString::fromUtf8("Automatic\u2026");

std::unique_ptr<TSampleFile> ReadExample(const QString& name) {
    auto sample = std::make_unique<TSampleFile>();
    QString error;
    if (!ReadSampleFile(Examples.filePath(name), *sample, error)) {
        return nullptr;
    }
    return sample;
}

// The window as a script: records the sample it was shown and answers with
// a fixed result or a cancel.
class TScriptedAutoCalibrator : public TAutoCalibrator {
public:
    std::optional<TAutoCalibrationResult> Answer;
    int Calls = 0;
    std::optional<TAutoCalibrationResult> CalibrateAutomatically(const TSampleFile&) override {
        ++Calls;
        return Answer;
    }
};

TAutoCalibrationResult AcceptedResult() {
    TAutoCalibrationResult r;
    r.Ok = true;
    r.ECal = {2.0f, 0.34f, -1e-5f, 0};
    r.WCal = {1.5f, 0.02f, 0};
    return r;
}

// An SPE spectrum without an energy calibration: a flat 1024 channels.
QString WriteUncalibratedSpe(const QTemporaryDir& dir) {
    QString text = "$SPEC_ID:\nunknown\n$MEAS_TIM:\n300 300\n$DATA:\n0 1023\n";
    for (int i = 0; i < 1024; ++i) {
        text += "100\n";
    }
    const QString path = dir.filePath("plain.spe");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text.toLatin1());
    return path;
}

} // namespace

class AutoCalibrationFormTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { LoadWindowFonts(); }

    void showsTheResultOfTheChosenLineSet() {
        ScriptedPrompt prompt;
        TAutoCalibrationForm form(prompt, '.');
        const auto soil = ReadExample("Soil_1024.vtb");
        QVERIFY(soil);
        form.TakeSample(*soil);
        auto* grid = form.findChild<QTableWidget*>("LinesGrid");
        auto* accept = form.findChild<QPushButton*>("AcceptButton");
        auto* summary = form.findChild<QPlainTextEdit*>("SummaryMemo");
        auto* sets = form.findChild<QComboBox*>("LineSetComboBox");
        QVERIFY(grid && accept && summary && sets);
        QCOMPARE(grid->rowCount(), 9);
        QCOMPARE(grid->horizontalHeaderItem(3)->text(), QString("Residual (keV)"));
        QCOMPARE(grid->item(6, 0)->text(), QString("K-40"));
        QCOMPARE(grid->item(6, 6)->text(), QString("energy and width"));
        QVERIFY(accept->isEnabled());
        QVERIFY2(summary->toPlainText().contains("Resolution at 662 keV: "),
                 qPrintable(summary->toPlainText()));
        form.grab().save(QString(ZK_TEST_OUTPUT_DIR) + "/auto-calibration.png");

        // The library file: each of its energies once.
        prompt.FileNames = {Examples.filePath("NaI_Library.txt")};
        sets->setCurrentIndex(3);
        emit sets->activated(3);
        QCOMPARE(prompt.OpenDialogs.size(), 1);
        QVERIFY(grid->rowCount() > 9);

        // A spectrum without peaks: refused, Accept disabled, the message
        // in place of the coefficients.
        TSampleFile flat{};
        flat.Valid = 1;
        flat.Sample.Spectrum.Size = 1024;
        sets->setCurrentIndex(1);
        emit sets->activated(1);
        form.TakeSample(flat);
        QCOMPARE(grid->rowCount(), 5);
        QVERIFY(!accept->isEnabled());
        QCOMPARE(summary->toPlainText(),
                 QString("Not calibrated: fewer than three lines found. Lines found: none."));
    }

    // In German the window, the table and the logic's notes read from the
    // catalogue, numbers with the decimal comma.
    void germanWindow() {
        QTranslator german;
        QVERIFY(german.load(QString(GermanCatalogue)));
        QVERIFY(QCoreApplication::installTranslator(&german));
        ScriptedPrompt prompt;
        TAutoCalibrationForm form(prompt, ',');
        const auto soil = ReadExample("Soil_1024.vtb");
        QVERIFY(soil);
        form.TakeSample(*soil);
        QCoreApplication::removeTranslator(&german);
        auto* grid = form.findChild<QTableWidget*>("LinesGrid");
        QCOMPARE(form.windowTitle(), QString("Automatische Energie- und Peakbreitenkalibrierung"));
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), QString("Linie"));
        QCOMPARE(grid->item(6, 1)->text(), QString("1460,8"));
        QCOMPARE(grid->item(6, 6)->text(), QString("Energie und Breite"));
        QVERIFY(grid->item(2, 6)->text().startsWith(QString::fromUtf8("überlagert mit ")));
        QVERIFY(form.findChild<QPlainTextEdit*>("SummaryMemo")
                    ->toPlainText()
                    .contains(QString::fromUtf8("Auflösung bei 662 keV: ")));
    }

    void acceptGivesTheResultCancelNothing() {
        ScriptedPrompt prompt;
        TAutoCalibrationForm form(prompt, '.');
        const auto soil = ReadExample("Soil_1024.vtb");
        QVERIFY(soil);
        ActInModal(form, [&] { form.findChild<QPushButton*>("AcceptButton")->click(); });
        const std::optional<TAutoCalibrationResult> accepted = form.CalibrateAutomatically(*soil);
        QVERIFY(accepted && accepted->Ok);
        ActInModal(form, [&] { form.findChild<QPushButton*>("CancelButton")->click(); });
        QVERIFY(!form.CalibrateAutomatically(*soil));
    }

    void menuItemHandsAnAcceptedResultToTheOperation() {
        ScriptedPrompt prompt;
        TPaekAnalyserForm form(prompt);
        TScriptedAutoCalibrator calibrator;
        form.SetCommandWindows({.AutoCalibration = &calibrator});
        prompt.FileNames = {Examples.filePath("Soil_1024.vtb")};
        form.MenuAction({"Sample", "Open"})->trigger();
        const TSampleFile before = form.Workstation().State().MeasuredSample;

        form.MenuAction({"Calibration", "Energy / Peak Width", AutomaticItem})->trigger();
        QCOMPARE(calibrator.Calls, 1);
        QCOMPARE(std::memcmp(&form.Workstation().State().MeasuredSample, &before, sizeof before),
                 0);

        calibrator.Answer = AcceptedResult();
        form.MenuAction({"Calibration", "Energy / Peak Width", AutomaticItem})->trigger();
        const TEnergyCalibration e = form.Workstation().State().MeasuredSample.Calibration.ECal;
        QCOMPARE(e.C1, 0.34f);
        QCOMPARE(form.OriginsListBox->item(0)->text(),
                 QString("Energy/Peak width calibration: automatic calibration"));
    }

    void importOffersItForASpectrumWithoutCalibration() {
        QTemporaryDir dir;
        const QString spe = WriteUncalibratedSpe(dir);
        ScriptedPrompt prompt;
        TPaekAnalyserForm form(prompt);
        TScriptedAutoCalibrator calibrator;
        calibrator.Answer = AcceptedResult();
        form.SetCommandWindows({.AutoCalibration = &calibrator});

        prompt.FileNames = {spe};
        prompt.Confirmations = {false};
        form.MenuAction({"Sample", "Import"})->trigger();
        QCOMPARE(prompt.Questions.size(), 1);
        QVERIFY(prompt.Questions[0].startsWith("Automatic calibration|"));
        QCOMPARE(calibrator.Calls, 0);

        prompt.FileNames = {spe};
        prompt.Confirmations = {true};
        form.MenuAction({"Sample", "Import"})->trigger();
        QCOMPARE(calibrator.Calls, 1);
        const TEnergyCalibration e = form.Workstation().State().MeasuredSample.Calibration.ECal;
        QCOMPARE(e.C1, 0.34f);

        // A spectrum that has a calibration is not offered (an unscripted
        // question would fail the test).
        prompt.FileNames = {spe};
        form.MenuAction({"Sample", "Import"})->trigger();
        QCOMPARE(calibrator.Calls, 1);

        // Nor is it offered only from the menu: a spectrum opened from the
        // command line, dropped or picked from Recent Files is offered too.
        TPaekAnalyserForm dropped(prompt);
        dropped.SetCommandWindows({.AutoCalibration = &calibrator});
        prompt.Confirmations = {true};
        dropped.OpenFiles({spe});
        QCOMPARE(calibrator.Calls, 2);
        QCOMPARE(dropped.Workstation().State().MeasuredSample.Calibration.ECal.C1, 0.34f);
    }
};

QTEST_MAIN(AutoCalibrationFormTest)
#include "AutoCalibrationFormTest.moc"
