// The main window keeps the user's work and settings: the unsaved mark, the
// question on closing, Save to the sample's own file, the status bar, files
// dropped onto the window, and what a restart remembers.
#include "SampleFixtures.h"
#include "ScriptedPrompt.h"
#include "core/SampleFiles.h"
#include "library/forms/LibraryForm.h"
#include "ui/PaekAnalyserForm.h"
#include "ui/PrinterForm.h"
#include "ui/ProgramStart.h"
#include "ui/WindowFonts.h"
#include "ui/WindowSettings.h"
#include "widgets/PaintBox.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Registering TUnsavedAnswer as a Qt metatype lets QTest::addColumn carry a QList<TUnsavedAnswer>
// column in the closing test's data table.
Q_DECLARE_METATYPE(TUnsavedAnswer)

namespace {

// Builds the fixture sample: a spectrum from GaussianPeakSample(1024, 500), four energy
// calibration coefficients, one Cs137 peak and the comment "plot 7", which the closing and save
// tests read back and expect extended by " sieved".
TSampleFile PeakSample() {
    TSampleFile s = GaussianPeakSample(1024, 500);
    s.Calibration.ECal = {0, 1, 0.000001f, 0};
    AddPeak(s, "Cs137", 500, 85);
    TextToComment(s, "plot 7");
    return s;
}

// Reads the file from disk again, independent of any open form, and returns its comment text; on a
// read failure it returns "<unreadable>", so the comparison fails on a visible value instead of
// matching some real comment.
QString CommentIn(const QString& path) {
    TSampleFile read{};
    QString error;
    return ReadSampleFile(path, read, error) ? CommentToText(read) : QStringLiteral("<unreadable>");
}

// Finds an action by its objectName among the form's children, not by its menu caption as
// MenuAction does; findChild gives nullptr when no child has that name.
QAction* Action(TPaekAnalyserForm& form, const char* name) {
    return form.findChild<QAction*>(QString::fromLatin1(name));
}

} // namespace

// The temporary directory lives as long as the test object, so every test writes into it and the
// files made in initTestCase stay available to all of them.
class KeepingWorkTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Written once in initTestCase and reused by the restart test; the closing test's rows that
    // need an opened sample use their own fresh copy instead.
    QString SamplePath;
    // An .spe export of the same sample; opening it imports a spectrum rather than opening a
    // sample, so the window has no own file to save to.
    QString SpectrumPath;

    // A fresh copy of the sample file, so every test starts from it.
    QString FreshSample(const char* name) {
        // The same name is overwritten on each call, so a test or data row that edited the file
        // before starts again from the comment "plot 7".
        const QString path = dir.filePath(name);
        QString error;
        if (!WriteSampleFile(path, PeakSample(), error)) {
            qFatal("cannot write fixture");
        }
        return path;
    }

private slots:
    // Fonts are loaded before any form is built, and the export goes through a bare TWorkstation,
    // so no window exists while the fixtures are made.
    void initTestCase() {
        LoadWindowFonts();
        SamplePath = FreshSample("soil.vtb");
        SpectrumPath = dir.filePath("soil.spe");
        TWorkstation session;
        QVERIFY(session.OpenSample(SamplePath).Ok());
        QVERIFY(session.ExportSpectrumAs(SpectrumPath, '.', TExportFormat::Spe).Ok());
    }

    // Each row scripts one close. A saveName of "-" means no save dialog is scripted or expected,
    // and an empty saveName makes the dialog return no name, as a cancel does.
    void closingAsksOnlyWithUnsavedChanges_data() {
        QTest::addColumn<bool>("ownFile"); // opened from a file, else imported
        QTest::addColumn<bool>("edited");  // the comment was edited
        QTest::addColumn<QList<TUnsavedAnswer>>("answers");
        QTest::addColumn<QString>("saveName"); // the save dialog's answer; "" for cancel
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("written");
        const QList<TUnsavedAnswer> none;
        // An opened, unedited sample has nothing to lose: no question is asked, the window closes
        // and the file is not written.
        QTest::newRow("nothing to lose") << true << false << none << "-" << true << false;
        QTest::newRow("cancel") << true << true << QList{TUnsavedAnswer::Cancel} << "-" << false
                                << false;
        QTest::newRow("discard") << true << true << QList{TUnsavedAnswer::Discard} << "-" << true
                                 << false;
        QTest::newRow("save to its own file")
            << true << true << QList{TUnsavedAnswer::Save} << "-" << true << true;
        // An imported spectrum counts as unsaved even when unedited, and since it has no own file,
        // Save must ask for a name first.
        QTest::newRow("save asks for a name")
            << false << true << QList{TUnsavedAnswer::Save} << "named.vtb" << true << true;
        // Answering Save and then giving no name in the dialog leaves the window open and writes
        // nothing, as Cancel does.
        QTest::newRow("name not given keeps the window")
            << false << true << QList{TUnsavedAnswer::Save} << "" << false << false;
    }

    void closingAsksOnlyWithUnsavedChanges() {
        QFETCH(bool, ownFile);
        QFETCH(bool, edited);
        QFETCH(QList<TUnsavedAnswer>, answers);
        QFETCH(QString, saveName);
        QFETCH(bool, closes);
        QFETCH(bool, written);
        // named.vtb is removed before each row so that its existence afterwards can only come from
        // this row's save.
        const QString sample = FreshSample("closing.vtb");
        const QString named = dir.filePath("named.vtb");
        QFile::remove(named);
        ScriptedPrompt prompt;
        TPaekAnalyserForm form(prompt);
        form.show();
        // Rows without an own file import SpectrumPath, which leaves the window without a sample
        // file.
        form.OpenFiles({ownFile ? sample : SpectrumPath});
        if (edited) {
            QTest::keyClicks(form.CommentEdit, " sieved");
        }
        // The caption starts with "* " when the comment was edited or the spectrum was imported,
        // the two cases that count as unsaved.
        QCOMPARE(form.windowTitle().startsWith("* "), edited || !ownFile);
        // The prompt consumes its scripted answers and file names in order; the empty checks below
        // fail if the form asked fewer questions than scripted, and the Questions count fails if
        // it asked more.
        prompt.UnsavedAnswers = {answers.begin(), answers.end()};
        if (saveName != "-") {
            prompt.FileNames = {saveName.isEmpty() ? QString() : dir.filePath(saveName)};
        }
        QCOMPARE(form.close(), closes);
        QCOMPARE(form.isVisible(), !closes);
        QVERIFY(prompt.UnsavedAnswers.empty());
        QVERIFY(prompt.FileNames.empty());
        QCOMPARE(prompt.Questions.size(), answers.size());
        if (!answers.isEmpty()) {
            QVERIFY2(prompt.Questions[0].startsWith("Unsaved changes|"),
                     qPrintable(prompt.Questions[0]));
        }
        if (saveName != "-") {
            QCOMPARE(prompt.SaveDialogs.size(), 1);
            // With no own file, the save dialog proposes the fixed name "Zel-Korda data", while
            // Save As on an opened sample proposes that sample's path.
            QCOMPARE(prompt.SaveDialogs[0].FileName, QString("Zel-Korda data"));
        } else {
            QVERIFY(prompt.SaveDialogs.isEmpty());
        }
        // An own file exists whether or not it was saved, so those rows compare its comment;
        // imported rows check only whether named.vtb was created.
        const QString target = ownFile ? sample : named;
        if (ownFile) {
            QCOMPARE(CommentIn(target), written ? QString("plot 7 sieved") : QString("plot 7"));
        } else {
            QCOMPARE(QFileInfo::exists(target), written);
        }
    }

    // Ctrl+S writes to the sample's own file without asking; "Save As..."
    // always asks, proposing that file. The caption's mark and the status bar
    // follow.
    void saveGoesToTheOwnFileAndSaveAsAsks() {
        const QString sample = FreshSample("own.vtb");
        // The copy is removed first, so the existence check after Save As shows that Save As wrote
        // it.
        const QString copy = dir.filePath("own-copy.vtb");
        QFile::remove(copy);
        ScriptedPrompt prompt;
        TPaekAnalyserForm form(prompt);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.OpenFiles({sample});
        QCOMPARE(form.windowTitle(), QDir::toNativeSeparators(sample));
        QTest::keyClicks(form.CommentEdit, " sieved");
        QCOMPARE(form.windowTitle(), "* " + QDir::toNativeSeparators(sample));
        // The screenshot goes to ZK_TEST_OUTPUT_DIR for a person to look at; nothing compares it.
        form.grab().save(QString(ZK_TEST_OUTPUT_DIR) + "/main-unsaved.png");

        // QKeySequence::Save is the platform's standard binding, and with an own file the save
        // must not open a dialog.
        QTest::keySequence(&form, QKeySequence::Save);
        QVERIFY(prompt.SaveDialogs.isEmpty());
        QCOMPARE(CommentIn(sample), QString("plot 7 sieved"));
        QCOMPARE(form.windowTitle(), QDir::toNativeSeparators(sample));
        QCOMPARE(form.OutcomeStatusLabel->text(), "Saved to " + QDir::toNativeSeparators(sample));

        prompt.FileNames = {copy};
        Action(form, "SaveAs")->trigger();
        QCOMPARE(prompt.SaveDialogs.size(), 1);
        // Save As proposes the current own file as the dialog's starting name.
        QCOMPARE(prompt.SaveDialogs[0].FileName, sample);
        QVERIFY(QFileInfo::exists(copy));
        // After Save As, the copy becomes the sample's own file, and the caption loses its mark
        // and shows the copy.
        QCOMPARE(form.Workstation().SampleFile(), copy);
        QCOMPARE(form.windowTitle(), QDir::toNativeSeparators(copy));

        // Silent successes say what they did; the cursor readout is there too.
        form.MenuAction({"Sample", "Use as background"})->trigger();
        // The status bar names only the file's base name, not its full path.
        QCOMPARE(form.OutcomeStatusLabel->text(), QString("Background set: own-copy.vtb"));
        QTest::mouseMove(form.SpectrumPaintBox, QPoint(330, 100));
        QVERIFY(form.CursorStatusLabel->text().contains(", [330], "));
        // The cursor status label shows the same text as the cursor readout edit.
        QCOMPARE(form.CursorStatusLabel->text(), form.CursorInfoEdit->text());
        form.grab().save(QString(ZK_TEST_OUTPUT_DIR) + "/main-status.png");
    }

    // Dropped sample files open, other files import as spectra; a file that
    // is neither is named in a message.
    void droppedFilesOpenOrImport() {
        const QString sample = FreshSample("dropped.vtb");
        // A text file is neither a sample nor a spectrum, so dropping it must produce the single
        // message checked at the end.
        const QString junk = dir.filePath("notes.txt");
        {
            QFile f(junk);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("shopping list\n");
        }
        ScriptedPrompt prompt;
        TPaekAnalyserForm form(prompt);
        form.show();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(sample)});
        // The drag-enter event is sent first and must be accepted, as a window has to accept the
        // enter before a drop reaches it.
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&form, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &drop);
        QCOMPARE(form.windowTitle(), QDir::toNativeSeparators(sample));

        // The second drop carries two files; the spectrum still imports although the other file is
        // refused, and that refusal produces exactly one message.
        data.setUrls({QUrl::fromLocalFile(SpectrumPath), QUrl::fromLocalFile(junk)});
        QDragEnterEvent again(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&form, &again);
        QDropEvent second(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &second);
        QVERIFY2(form.windowTitle().startsWith("* Imported from "),
                 qPrintable(form.windowTitle() + " | " + prompt.Messages.join(" | ")));
        // An import leaves no own file, so a later Save would have to ask for a name.
        QVERIFY(form.Workstation().SampleFile().isEmpty());
        QCOMPARE(prompt.Messages.size(), 1);
        QVERIFY2(prompt.Messages[0].startsWith(QDir::toNativeSeparators(junk) + " is neither"),
                 qPrintable(prompt.Messages[0]));
    }

    // A second run finds the port, the recent files, the windows' places and
    // the print choice of the first; a port that has gone is not chosen.
    void settingsSurviveARestart() {
        const QString file = dir.filePath("settings.ini");
        const QString sample = FreshSample("recent.vtb");
        // The second port is chosen in the first run; the later form's provider lists only "COM1",
        // so the remembered port is gone there.
        const QStringList ports = {"COM1", "/tmp/zksim-4711"};
        QRect mainGeometry;
        QRect libraryGeometry;
        {
            // The scope ends the first run, destroying its settings object and windows before the
            // second run opens the same settings file.
            TWindowSettings settings(file);
            ScriptedPrompt prompt;
            auto w = CreateProgramWindows(prompt, TInstrumentLink(), &settings);
            TPaekAnalyserForm& main = *w->Main;
            main.SetPortListProvider([ports] { return ports; });
            main.show();
            QVERIFY(QTest::qWaitForWindowExposed(&main));
            // Moving the windows by odd offsets makes the remembered places differ from wherever a
            // new window would appear by default.
            main.move(main.pos() + QPoint(37, 21));
            // The list is opened and closed as a user would before choosing the second entry.
            main.ComPortComboBox->showPopup();
            main.ComPortComboBox->hidePopup();
            main.ComPortComboBox->setCurrentIndex(1);
            main.OpenFiles({sample});
            w->Printer->PrintLabelRadioButton->setChecked(true);
            w->Library->show();
            w->Library->move(w->Library->pos() + QPoint(-13, 29));
            libraryGeometry = w->Library->geometry();
            w->Library->hide();
            QCOMPARE(main.RecentFilesMenu()->actions().size(), 1);
            mainGeometry = main.geometry();
            // The sample was only opened, not edited, so close asks nothing and must succeed.
            QVERIFY(main.close());
        }
        // The second run builds new windows from the same settings file, as a restart does.
        TWindowSettings settings(file);
        ScriptedPrompt prompt;
        auto w = CreateProgramWindows(prompt, TInstrumentLink(), &settings);
        TPaekAnalyserForm& main = *w->Main;
        main.SetPortListProvider([ports] { return ports; });
        main.UseSettings(&settings);
        QCOMPARE(main.SelectedPort(), QString("/tmp/zksim-4711"));
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QCOMPARE(main.geometry(), mainGeometry);
        w->Library->show();
        QCOMPARE(w->Library->geometry(), libraryGeometry);
        w->Library->hide();
        QVERIFY(w->Printer->PrintLabelRadioButton->isChecked());
        const QList<QAction*> recent = main.RecentFilesMenu()->actions();
        QCOMPARE(recent.size(), 1);
        QCOMPARE(recent[0]->data().toString(), sample);
        recent[0]->trigger();
        QCOMPARE(main.windowTitle(), QDir::toNativeSeparators(sample));

        // With the remembered port missing from the list, no port is selected and the box falls
        // back to its "Connect" placeholder.
        TPaekAnalyserForm later(prompt);
        later.SetPortListProvider([] { return QStringList{"COM1"}; });
        later.UseSettings(&settings);
        QVERIFY(later.SelectedPort().isEmpty());
        QCOMPARE(later.ComPortComboBox->placeholderText(), QString("Connect"));
    }

    // The windows' places are kept under "Windows/" and the class name, as
    // earlier runs kept them; an entry that is no geometry reads as none.
    void windowPlacesAreKeptByClassName() {
        const QString file = dir.filePath("places.ini");
        // These bytes only need to come back unchanged; nothing reads them as a real geometry.
        const QByteArray geometry("\x01\xd9\xd0\xcb\x00\x03", 6);
        {
            TWindowSettings settings(file);
            settings.SetWindowGeometry("TPaekAnalyserForm", geometry);
        }
        {
            // A plain QSettings on the file checks the key layout "Windows/<class name>" directly,
            // without going through TWindowSettings.
            QSettings raw(file, QSettings::IniFormat);
            QCOMPARE(raw.value("Windows/TPaekAnalyserForm").toByteArray(), geometry);
            // A string under the library form's key must read as no geometry, and so must a key
            // that was never written, such as TEfficiencyForm.
            raw.setValue("Windows/TLibraryForm", "not a geometry");
        }
        const TWindowSettings settings(file);
        QCOMPARE(settings.WindowGeometry("TPaekAnalyserForm"), geometry);
        QVERIFY(settings.WindowGeometry("TLibraryForm").isEmpty());
        QVERIFY(settings.WindowGeometry("TEfficiencyForm").isEmpty());
    }
};

QTEST_MAIN(KeepingWorkTest)
#include "KeepingWorkTest.moc"
