/*
 * Tests the doublet solver dialog. A solution computed by RunDoubletSolver on a built spectrum is
 * handed to ShowSolution, and scripted clicks check three things: what the two lists show, how the
 * message frame appears for an unsolved pair, and which return value each button gives. A second
 * slot checks the fixed geometry and the texts, and how the plot and the buttons follow a larger
 * window.
 */
#include "analysis/forms/DoubletSolverForm.h"
#include "GrowthChecks.h"
#include "ModalScript.h"

#include "SampleFixtures.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <functional>

namespace {

// Two solvable pairs (Ac-228/Pb-214 and Tl-208/Bi-214) and one pair too close
// to the start of the spectrum to be solved, on a falling background.
TSampleFile PairSample() {
    // The falling continuum runs from 420 counts at channel 0 towards 20. The four Gaussians form
    // the pairs 338/352 and 583/609, each pair about two widths apart.
    TSampleFile s = FlatSample(1024);
    SetChannels(s, [](int ch) { return 400 * std::exp(-ch / 300.0) + 20; });
    AddGaussian(s.Sample.Spectrum, 338, 6, 20000);
    AddGaussian(s.Sample.Spectrum, 352, 6, 30000);
    AddGaussian(s.Sample.Spectrum, 583, 7, 15000);
    AddGaussian(s.Sample.Spectrum, 609, 7, 25000);
    SetCalibration(s, ChannelIsKeV, {3.0f, 0.007f, 0.0f}, FivePercent);
    SetMeasurement(s, 3600, 0.5f);
    const char* names[] = {"Ac228", "Pb214", "Tl208", "Bi214", "Low1", "Low2"};
    // The pair at 12 and 18 keV lies too near channel 0 for the solver. It becomes the third
    // listed pair and stays unsolved.
    const int energies[] = {338, 352, 583, 609, 12, 18};
    for (int i = 0; i < 6; ++i) {
        AddPeak(s, names[i], energies[i], 30);
    }
    s.Results.Size = 6;
    return s;
}

} // namespace

class DoubletSolverFormTest : public QObject {
    Q_OBJECT

private slots:
    void showsPairsAndResults() {
        TDoubletSolverForm form;
        auto* pairs = form.findChild<QListWidget*>("DoubletListBox");
        auto* solved = form.findChild<QListWidget*>("SolvedDoubletsListBox");
        QVERIFY(pairs && solved);
        // The solution is checked on its own before the form is used. Entries 0 and 3 are solved
        // and entry 4 is not, so a wrong list below points at the form rather than the solver.
        const TDoubletSolverResult solution = RunDoubletSolver(PairSample());
        QVERIFY(solution.Results.Valid);
        QVERIFY(solution.Results.Result[0].Solved && solution.Results.Result[3].Solved);
        QVERIFY(!solution.Results.Result[4].Solved);

        // The actions are set up before ShowSolution because they can only act while that call
        // holds the form open. Clicking OK ends the call.
        ActInModal(form, [&] {
            QCOMPARE(pairs->count(), 3);
            QCOMPARE(pairs->item(0)->text(), QString("Ac228 (338keV) - Pb214 (352keV)"));
            QCOMPARE(pairs->currentRow(), 0);
            // Two solved pairs give two solved lines each, so the list has 4 lines. The unsolved
            // pair adds none.
            QCOMPARE(solved->count(), 4);
            QVERIFY(solved->item(0)->text().startsWith("Ac228 (338keV) = "));
            QVERIFY(solved->item(0)->text().endsWith("Bq/kg"));
            form.grab().save(QString(ZK_TEST_OUTPUT_DIR) + "/DoubletSolverForm.png");
            pairs->setCurrentRow(2); // the unsolved pair shows the message frame
            form.grab().save(QString(ZK_TEST_OUTPUT_DIR) + "/DoubletSolverFormMessage.png");
            form.findChild<QPushButton*>("OkButton")->click();
        });
        // OK makes ShowSolution return true, and Cancel in the next run makes it return false.
        QVERIFY(form.ShowSolution(solution));

        ActInModal(form, [&] { form.findChild<QPushButton*>("CancelButton")->click(); });
        QVERIFY(!form.ShowSolution(solution));
    }

    void layout() {
        TDoubletSolverForm form;
        QCOMPARE(form.windowTitle(), QString("Doublet Solver"));
        QCOMPARE(form.size(), QSize(1019, 434));
        QCOMPARE(form.findChild<QWidget*>("DoubletListBox")->geometry(), QRect(9, 32, 172, 349));
        QCOMPARE(form.findChild<QWidget*>("SolvedDoubletsListBox")->geometry(),
                 QRect(185, 32, 241, 349));
        QCOMPARE(form.findChild<QWidget*>("DoubletPaintBox")->geometry(), QRect(432, 32, 577, 349));
        auto* ok = form.findChild<QPushButton*>("OkButton");
        QCOMPARE(ok->geometry(), QRect(835, 390, 176, 36));
        QCOMPARE(ok->text(), QString("Use Doublet Solver Results"));
        auto* cancel = form.findChild<QPushButton*>("CancelButton");
        QCOMPARE(cancel->geometry(), QRect(5, 390, 176, 36));
        QCOMPARE(cancel->text(), QString("Discard Doublet Solver Results"));
        QCOMPARE(form.findChild<QLabel*>("Label1")->text(), QString("List of potential doublets"));
        QCOMPARE(form.findChild<QLabel*>("Label2")->text(), QString("Results of solved peaks"));
        QCOMPARE(form.findChild<QLabel*>("Label3")->text(), QString("Graphic of doublet area"));
        QCOMPARE(form.findChild<QLabel*>("Label3")->pos(), QPoint(432, 13));
        // A larger window: the plot takes the extra room, OK keeps its corner.
        QVERIFY(CheckGrowth(form, QSize(300, 200), [&] {
            // Growing the window by 300 by 200 gives a plot of 577 + 300 = 877 by 349 + 200 = 549.
            // OK moves to 835 + 300 = 1135, 390 + 200 = 590. Cancel keeps x = 5 and only drops to
            // y = 590.
            return form.findChild<QWidget*>("DoubletPaintBox")->size() == QSize(877, 549) &&
                   ok->geometry() == QRect(1135, 590, 176, 36) &&
                   cancel->geometry() == QRect(5, 590, 176, 36);
        }));
    }
};

QTEST_MAIN(DoubletSolverFormTest)
#include "DoubletSolverFormTest.moc"
