// The Help menu (the manual on F1, "About Zel Korda Works") and "Tools" ->
// "Laboratory", whose data the user's settings keep and the print job takes.
#include "ModalScript.h"
#include "SampleFixtures.h"
#include "ScriptedPrompt.h"
#include "core/SampleFiles.h"
#include "core/UserSettings.h"
#include "help/ProgramInfo.h"
#include "help/forms/HelpForm.h"
#include "ui/LaboratoryForm.h"
#include "ui/PaekAnalyserForm.h"
#include "ui/PrinterForm.h"
#include "ui/ProgramStart.h"
#include "ui/WindowSettings.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class HelpMenuTest : public QObject {
    Q_OBJECT

    QTemporaryDir Dir;

private slots:
    // INI settings at user scope go to the test's temporary folder, so the test neither reads nor
    // changes the real user's settings.
    void initTestCase() {
        // The user's settings in a folder of the test's own.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Dir.filePath("config"));
    }

    void helpMenuOpensTheManualAndTellsAboutTheProgram() {
        ScriptedPrompt prompt;
        TPaekAnalyserForm form(prompt);
        // Help is taken as the last menu of the menu bar. QVERIFY fails if that action has no
        // menu.
        QMenu* help = form.menuBar()->actions().last()->menu();
        QVERIFY(help);
        QStringList items;
        // Separators are recorded as "-" so the comparison also checks where they stand.
        for (QAction* a : help->actions())
            items << (a->isSeparator() ? "-" : a->text());
        QCOMPARE(items, QStringList({"User Manual", "-", "About Zel Korda Works"}));
        QAction* manual = form.MenuAction({"Help", "User Manual"});
        QCOMPARE(manual->shortcut(), QKeySequence(Qt::Key_F1));
        QVERIFY(manual->isEnabled());

        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // F1 is pressed on the shown window rather than triggering the action, so the shortcut
        // itself is tested.
        QTest::keyClick(&form, Qt::Key_F1);
        THelpForm& window = form.HelpWindow();
        QVERIFY(window.isVisible());
        QVERIFY(!window.isModal());
        QCOMPARE(window.CurrentPage(), QString("start.html"));
        // A second request must reuse the open help window, not build another.
        manual->trigger(); // again: the same window
        QCOMPARE(&form.HelpWindow(), &window);

        // The About text goes through the prompt's ShowMessage, so it lands in Messages. It
        // carries the program version and the Qt version in use at run time.
        form.MenuAction({"Help", "About Zel Korda Works"})->trigger();
        QCOMPARE(prompt.Messages.size(), 1);
        QCOMPARE(prompt.Messages[0], AboutText());
        QVERIFY(prompt.Messages[0].contains("Version " + ProgramVersion()));
        QVERIFY(prompt.Messages[0].contains(QString::fromLatin1(qVersion())));
        // The instrument's "About" stays where it was.
        QVERIFY(form.MenuAction({"Zel-Korda", "About"}) != nullptr);
    }

    void laboratoryIsKeptAndPrinted() {
        const QString samplePath = Dir.filePath("soil.vtb");
        TSampleFile sample = GaussianPeakSample(1024, 500);
        AddPeak(sample, "Cs137", 500, 85);
        QString error;
        // The sample is written to a file so that the print job later has the origins of an opened
        // file.
        QVERIFY(WriteSampleFile(samplePath, sample, error));

        ScriptedPrompt prompt;
        TWindowSettings settings; // the user's own, in the test's folder
        auto w = CreateProgramWindows(prompt, TInstrumentLink(), &settings);
        TPaekAnalyserForm& main = *w->Main;
        QAction* laboratory = main.MenuAction({"Tools", "Laboratory"});
        QVERIFY(laboratory && laboratory->isEnabled());

        // Cancel keeps nothing; OK keeps what was typed.
        ActInModal(main.LaboratoryWindow(), [&] {
            main.LaboratoryWindow().NameEdit->setText("Forgotten");
            main.LaboratoryWindow().reject();
        });
        laboratory->trigger();
        // After Cancel the kept laboratory is still the default-constructed one.
        QCOMPARE(TUserSettings().Laboratory(), TLaboratory{});
        ActInModal(main.LaboratoryWindow(), [&] {
            TLaboratoryForm& f = main.LaboratoryWindow();
            // The name typed before Cancel ("Forgotten") must not come back.
            QCOMPARE(f.NameEdit->text(), QString()); // filled anew from the settings
            QTest::keyClicks(f.NameEdit, "Radiation Laboratory");
            // The address has an empty line and a trailing newline. The kept value at 384 has only
            // two lines, so empty lines are dropped.
            f.AddressMemo->setPlainText("1 Main Street\n\n12345 Town\n");
            QTest::keyClicks(f.OperatorEdit, "A. Miller");
            f.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        laboratory->trigger();
        const TLaboratory kept{
            "Radiation Laboratory", {"1 Main Street", "12345 Town"}, "A. Miller"};
        QCOMPARE(TUserSettings().Laboratory(), kept);
        // A picture of the filled dialog is saved to the test output folder.
        main.LaboratoryWindow().grab().save(QString(ZK_TEST_OUTPUT_DIR) + "/laboratory.png");

        // The next edit shows what is kept; the print job carries it.
        ActInModal(main.LaboratoryWindow(), [&] {
            QCOMPARE(main.LaboratoryWindow().Fields(), kept);
            main.LaboratoryWindow().reject();
        });
        laboratory->trigger();
        // Opening a sample file sets the calibration, efficiency, peak list and sample origins,
        // which are the four origins checked at 399.
        main.ShowResult(main.Workstation().OpenSample(samplePath));
        // The printer dialog is cancelled, yet its job already holds the laboratory and origins
        // checked below.
        ActInModal(*w->Printer, [&] { w->Printer->reject(); });
        main.MenuAction({"Sample", "Print protocol"})->trigger();
        QCOMPARE(w->Printer->Job().Laboratory, kept);
        QCOMPARE(w->Printer->Job().Run.Origins.size(), 4);
    }
};

QTEST_MAIN(HelpMenuTest)
#include "HelpMenuTest.moc"
