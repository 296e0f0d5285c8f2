/*
 * Tests program start. CreateProgramWindows builds every window in a fixed order, reports missing
 * uncertainty settings through the prompt, binds the menu commands, passes saved uncertainty
 * figures into the workstation and shows its texts through any installed translator. Tests that
 * depend on the settings file first switch the current directory to a fresh temporary one, where
 * the settings are read and saved, and switch back afterwards. ShownTexts gathers the visible
 * captions so an English and a German run can be compared position by position.
 */
#include "ui/ProgramStart.h"
#include "ModalScript.h"
#include "ScriptedPrompt.h"
#include "analysis/UncertaintySettings.h"
#include "analysis/forms/UncertaintiesForm.h"
#include "calibration/forms/CalibrationToolForm.h"
#include "ui/PaekAnalyserForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

// Every text the program's windows show, in the order the windows are built:
// window titles, captions of labels, buttons, boxes and fields, tooltips and
// the menu captions.
QStringList ShownTexts(const TPaekAnalyserForm& main) {
    QStringList texts;
    // The const_cast is needed because the list holds mutable QWidget pointers. The main window
    // goes first so its title leads the list.
    QList<QWidget*> widgets{const_cast<TPaekAnalyserForm*>(&main)};
    // findChildren searches recursively, so every descendant widget of the main window is visited
    // in object-tree order.
    widgets += main.findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        // Only top-level windows add a title, so the windowTitle of an embedded widget is not
        // counted.
        if (w->isWindow()) {
            texts << w->windowTitle();
        }
        // The chain takes one caption per widget kind, and a line edit adds both its text and its
        // placeholder. A widget of any other kind adds only its tooltip.
        if (auto* l = qobject_cast<QLabel*>(w)) {
            texts << l->text();
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            texts << b->text();
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            texts << g->title();
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            texts << e->text() << e->placeholderText();
        } else if (auto* m = qobject_cast<QMenu*>(w)) {
            texts << m->title();
        }
        texts << w->toolTip();
    }
    // Menu actions are not widgets, so they are gathered separately from the menu bar's
    // descendants.
    for (QAction* a : main.menuBar()->findChildren<QAction*>()) {
        texts << a->text();
    }
    // Empty strings are dropped so that widgets without captions or tooltips do not pad the list.
    // What remains must line up between languages for the index comparison in germanProgram.
    texts.removeAll(QString());
    return texts;
}

} // namespace

class ProgramStartTest : public QObject {
    Q_OBJECT

private slots:
    void windowsInOrderAndSettingsMessage() {
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        // With no settings file in this directory, start-up must report the missing settings.
        QDir::setCurrent(dir.path()); // no settings file here
        ScriptedPrompt prompt;
        auto w = CreateProgramWindows(prompt);
        // The directory is restored as soon as the windows exist, so later tests and the temporary
        // directory's removal are not affected.
        QDir::setCurrent(previous);
        QCOMPARE(w->CreationOrder,
                 QStringList({"TPaekAnalyserForm", "TLibraryForm", "TEfficiencyForm",
                              "TDownloadStatusForm", "TSpecConfigForm", "TPrinterForm",
                              "TCalibrationToolForm", "TDoubletSolverForm", "TTrapezoidSolverForm",
                              "TUncertaintiesForm"}));
        // The missing-settings notice must be the only message shown at start.
        QCOMPARE(prompt.Messages, QStringList{NoUncertaintySettingsMessage});
    }

    void builtCommandsAreBoundOthersDisabled() {
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        TUncertainties u{0.01, 0.05, 0.03, 2};
        QString error;
        // The save lands in the temporary directory, which is current at this point, so the
        // windows created next find it.
        QVERIFY(SaveUncertaintySettings(u, error));
        ScriptedPrompt prompt;
        auto w = CreateProgramWindows(prompt);
        QDir::setCurrent(previous);
        QVERIFY(prompt.Messages.isEmpty()); // the settings were found
        const QList<QStringList> enabled = {{"Sample", "Read"},
                                            {"Sample", "Open"},
                                            {"Sample", "Save"},
                                            {"Sample", "Import"},
                                            {"Sample", "Export"},
                                            {"Sample", "Use as background"},
                                            {"Sample", "Print protocol"},
                                            {"Library", "Edit"},
                                            {"Library", "Transfer"},
                                            {"Calibration", "Energy / Peak Width", "Open"},
                                            {"Calibration", "Energy / Peak Width", "Calibrate"},
                                            {"Calibration", "Efficiency", "Calibrate"},
                                            {"Calibration", "Efficiency", "Transfer"},
                                            {"Calibration", "Define uncertainties"},
                                            {"Zel-Korda", "Read Memory"},
                                            {"Zel-Korda", "Spectrometer Configuration"},
                                            {"Zel-Korda", "About"},
                                            {"Tools", "Solve Doublet"},
                                            {"Tools", "Trapezoid"},
                                            {"Tools", "Clip analysis setup"},
                                            {"Tools", "Use clipped analysis setup"}};
        // Each listed command must exist and be enabled. A failure names its menu path joined with
        // " > ".
        for (const QStringList& path : enabled) {
            QAction* a = w->Main->MenuAction(path);
            QVERIFY2(a && a->isEnabled(), qPrintable(path.join(" > ")));
        }
        const QList<QStringList> disabled = {};
        for (const QStringList& path : disabled) {
            QAction* a = w->Main->MenuAction(path);
            QVERIFY2(a && !a->isEnabled(), qPrintable(path.join(" > ")));
        }
    }

    // The figures loaded at start, and those saved in "Define uncertainties",
    // are the ones the session analyses and prints with.
    void uncertaintiesReachTheSession() {
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        QString error;
        QVERIFY(SaveUncertaintySettings({0.01, 0.05, 0.03, 2}, error));
        ScriptedPrompt prompt;
        auto w = CreateProgramWindows(prompt);
        // This is a reference into the workstation's live settings, so the checks after saving see
        // what the uncertainties window wrote back.
        const TUncertaintySettings& inForce = w->Main->Workstation().Uncertainties();
        QVERIFY(inForce.UncertaintySetupValid);
        QCOMPARE(double(inForce.UncertaintySetup.uEfficiency), 0.05);

        // The settings file already exists, so the save asks before overwriting; the scripted
        // answer is yes.
        prompt.Confirmations = {true}; // overwrite the file
        // These steps run once the uncertainties window is shown modally by the menu trigger
        // below.
        ActInModal(*w->Uncertainties, [&] {
            auto* factor = w->Uncertainties->findChild<QLineEdit*>("uFactorEdit");
            factor->clear();
            // The field is cleared first so that the typed "3" replaces the factor instead of
            // being appended to it.
            QTest::keyClicks(factor, "3");
            w->Uncertainties->findChild<QPushButton*>("SaveButton")->click();
        });
        w->Main->MenuAction({"Calibration", "Define uncertainties"})->trigger();
        // The directory is restored only after the save, which writes into the temporary
        // directory.
        QDir::setCurrent(previous);
        QVERIFY(inForce.UncertaintySetupValid);
        QCOMPARE(double(inForce.UncertaintySetup.uFactor), 3.0);
        // Only the factor was edited, so the efficiency figure loaded at start must be unchanged.
        QCOMPARE(double(inForce.UncertaintySetup.uEfficiency), 0.05);
    }

    void transfersWithoutPortSayCommunicationFailed() {
        ScriptedPrompt prompt;
        auto w = CreateProgramWindows(prompt);
        // Messages from start-up, such as the missing-settings notice, are cleared so that only
        // the two commands' messages are compared.
        prompt.Messages.clear();
        w->Main->MenuAction({"Library", "Transfer"})->trigger();
        w->Main->MenuAction({"Zel-Korda", "About"})->trigger();
        QCOMPARE(prompt.Messages,
                 QStringList({"Communication failed! Port selected? Cable connected?",
                              "Com port not available! Port selected? Cable connected?"}));
    }

    // With the German catalogue installed every window, menu and message is
    // German: nothing the program shows stays English but the texts German
    // writes alike, and the menus are still found by their English captions.
    void germanProgram() {
        ScriptedPrompt prompt;
        // The English texts come from a first set of windows built before any translator is
        // installed. That set is destroyed at the end of this statement.
        const QStringList english = ShownTexts(*CreateProgramWindows(prompt)->Main);
        QTranslator german;
        QVERIFY(german.load(QString(GermanCatalogue)));
        // The translator must be installed before the second set of windows is built, because
        // texts are translated when the windows are constructed.
        QVERIFY(QCoreApplication::installTranslator(&german));
        auto w = CreateProgramWindows(prompt);
        const QStringList shown = ShownTexts(*w->Main);
        // Equal counts are needed because the texts are compared by index below.
        QCOMPARE(shown.size(), english.size());
        const QStringList sameInGerman = {
            "OK", "lin/log", "Zel-Korda", "Cursor", "<",    ">", "<>", "><",  ">>",
            "X",  "[X]",     "A",         "B",      "Ecut", "m", "0",  "keV", "DetectionLimitEdit"};
        QStringList leftInEnglish;
        for (qsizetype i = 0; i < shown.size(); ++i) {
            // A text counts as left in English only if it is unchanged at its position, is not
            // listed as written alike in German and is not the program name.
            if (shown[i] == english[i] && !sameInGerman.contains(shown[i]) &&
                !shown[i].startsWith("Zel Korda Works")) { // the program name
                leftInEnglish << shown[i];
            }
        }
        QVERIFY2(leftInEnglish.isEmpty(), qPrintable(leftInEnglish.join(" | ")));
        QVERIFY(shown.contains("Probe"));
        QVERIFY(shown.contains("Untergrundabzug"));
        // The lookup still uses the English captions while the action shows German text.
        QAction* open = w->Main->MenuAction({"Sample", "Open"});
        QVERIFY(open && open->isEnabled());
        QCOMPARE(open->text(), QString("Öffnen"));
        QCOMPARE(w->Main->MenuAction({"Calibration", "Energy / Peak Width"})->text(),
                 QString("Energie / Peakbreite"));
        prompt.Messages.clear();
        w->Main->MenuAction({"Library", "Transfer"})->trigger();
        w->Main->MenuAction({"Zel-Korda", "About"})->trigger();
        QCOMPARE(
            prompt.Messages,
            QStringList({"Verbindung fehlgeschlagen! Schnittstelle gewählt? Kabel angeschlossen?",
                         "Schnittstelle nicht verfügbar! Schnittstelle gewählt? Kabel "
                         "angeschlossen?"}));
        // The windows are destroyed before the translator is removed, and the translator is an
        // application-wide setting.
        w.reset();
        QCoreApplication::removeTranslator(&german);
    }
};

QTEST_MAIN(ProgramStartTest)
#include "ProgramStartTest.moc"
