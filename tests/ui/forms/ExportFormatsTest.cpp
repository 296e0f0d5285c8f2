// "Sample" -> "Export": the save dialog offers SPA first, then SPE, N42-2012
// and CSV, and the chosen name's extension decides what is written.
#include "SampleFixtures.h"
#include "ScriptedPrompt.h"
#include "SessionFixtures.h"
#include "core/SpectrumExportFiles.h"
#include "ui/PaekAnalyserForm.h"
#include "ui/QtPrompt.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>

#include <QtTest>

class ExportFormatsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Returns an empty array when the file cannot be opened, so a missing export fails the
    // startsWith check at 273 and shows nothing as its text.
    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    // A filter with one concrete pattern gives that pattern's extension with its case kept, as
    // "n42" shows. "*.*" and a filter with two patterns give the fallback, here "SPA".
    void typedNameTakesTheChosenFiltersExtension_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("SPA") << "Spectrum text file (*.SPA)"
                             << "SPA";
        QTest::newRow("N42") << "N42-2012 spectrum (*.n42)"
                             << "n42";
        QTest::newRow("all files") << "All spectrum text files (*.*)"
                                   << "SPA";
        QTest::newRow("two patterns") << "Spectra (*.spe *.csv)"
                                      << "SPA";
    }

    void typedNameTakesTheChosenFiltersExtension() {
        QFETCH(QString, filter);
        QFETCH(QString, suffix);
        QCOMPARE(TQtPrompt::FilterSuffix(filter, QStringLiteral("SPA")), suffix);
    }

    // QtFilter turns the dialog's filter, written as pairs of description and pattern joined by
    // "|" (see 276), into Qt's ";;" list. Each entry there must name its own extension even with
    // an empty fallback, and in the dialog's order.
    void everyExportFilterNamesItsExtension() {
        const QStringList filters =
            TQtPrompt::QtFilter(SpectrumExportDialog().Filter).split(QStringLiteral(";;"));
        QStringList suffixes;
        for (const QString& f : filters) {
            suffixes << TQtPrompt::FilterSuffix(f, {});
        }
        QCOMPARE(suffixes, (QStringList{"SPA", "spe", "n42", "csv"}));
    }

    void chosenExtensionPicksTheFormat_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("SPA") << "a.SPA" << QByteArray("ADR\tWEIGHT:");
        QTest::newRow("SPE") << "a.spe" << QByteArray("$SPEC_ID:\r\n");
        QTest::newRow("N42") << "a.N42" << QByteArray("<?xml");
        QTest::newRow("CSV") << "a.csv" << QByteArray("# live time (s),");
        // A name whose extension is none of the four known ones is still written, as SPA.
        QTest::newRow("other name is SPA") << "a.dat" << QByteArray("ADR\tWEIGHT:");
    }

    void chosenExtensionPicksTheFormat() {
        QFETCH(QString, name);
        QFETCH(QByteArray, start);
        ScriptedPrompt prompt;
        // Export needs an open measured sample, so one is opened through the session as a user
        // would open it.
        TPaekAnalyserForm form(prompt);
        TSampleFile sample = FlatSample(256, 5);
        SetCalibration(sample, ChannelIsKeV);
        OpenMeasured(form.Workstation(), sample);
        const QString path = dir.filePath(name);
        // Exactly one scripted name answers the save dialog. A second file dialog would find the
        // queue empty and throw.
        prompt.FileNames = {path};
        form.MenuAction({"Sample", "Export"})->trigger();
        // An empty message list means the export reported no error.
        QVERIFY(prompt.Messages.isEmpty());
        // On failure the first 40 bytes of the file are printed, so a wrong format shows at once.
        QVERIFY2(Read(path).startsWith(start), Read(path).left(40).constData());
        QCOMPARE(prompt.SaveDialogs.size(), 1);
        const TFileDialogOptions dialog = prompt.SaveDialogs.front();
        QVERIFY(dialog.Filter.startsWith(QStringLiteral("Spectrum text file (*.SPA)|*.SPA|")));
        // The dialog defaults to ".SPA" whichever format is picked later.
        QCOMPARE(dialog.DefaultExtension, QStringLiteral(".SPA"));
    }
};

QTEST_MAIN(ExportFormatsTest)
#include "ExportFormatsTest.moc"
