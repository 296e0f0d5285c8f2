/*
 * Shows one run of the doublet solver in a modal dialog and lets the user keep or discard it.
 * ShowSolution copies the pairs, the analysed sample and the results into the form, fills both
 * lists and runs the dialog. The OK button accepts and the Cancel button rejects. The paint box
 * drives the drawing: its OnPaint calls UpdateDoubletView, which asks ChooseDoubletPlot what the
 * current row shows, while a change of selected pair only requests a repaint.
 */
#include "analysis/forms/DoubletSolverForm.h"
#include "widgets/Controls.h"
#include "widgets/Growth.h"
#include "widgets/PaintBox.h"
#include "widgets/WindowStyle.h"

#include "plots/Plots.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPalette>
#include <QPushButton>

#include <functional>

TDoubletSolverForm::TDoubletSolverForm(QWidget* parent) : QDialog(parent) {
    createControls();
}

void TDoubletSolverForm::createControls() {
    setObjectName("DoubletSolverForm");
    setWindowTitle(tr("Doublet Solver"));
    // The design size, also the growth reference below. All controls are placed in absolute pixels
    // within it.
    resize(1019, 434);
    ApplyWindowStyle(this);

    Label1 = MakeLabel(this, "Label1", tr("List of potential doublets"), 8, 13);
    Label2 = MakeLabel(this, "Label2", tr("Results of solved peaks"), 190, 13);
    Label3 = MakeLabel(this, "Label3", tr("Graphic of doublet area"), 432, 13);

    DoubletListBox = new QListWidget(this);
    DoubletListBox->setObjectName("DoubletListBox");
    DoubletListBox->setGeometry(9, 32, 172, 349);
    SolvedDoubletsListBox = new QListWidget(this);
    SolvedDoubletsListBox->setObjectName("SolvedDoubletsListBox");
    SolvedDoubletsListBox->setGeometry(185, 32, 241, 349);

    auto* paintBox = new TPaintBox(this);
    // The plot is drawn only from here, so each repaint reads the list's current row and the
    // stored copies anew.
    paintBox->OnPaint = [this](QPainter& p, const QRect&) { UpdateDoubletView(p); };
    DoubletPaintBox = paintBox;
    DoubletPaintBox->setObjectName("DoubletPaintBox");
    DoubletPaintBox->setGeometry(432, 32, 577, 349);
    DoubletPaintBox->setToolTip(
        tr("Black: the spectrum; red and blue: the two fitted peaks; green: their sum with the "
           "baseline; maroon: the baseline. The thick line marks the peak of the selected result"));

    OkButton =
        MakeButton(this, "OkButton", tr("Use Doublet Solver Results"), QRect(835, 390, 176, 36));
    CancelButton = MakeButton(this, "CancelButton", tr("Discard Doublet Solver Results"),
                              QRect(5, 390, 176, 36));

    // A larger window gives its extra room to the plot and its extra height
    // to the two lists; the buttons stay in the bottom corners. A narrower
    // one (down to 780 pixels, for a small screen or a large scale factor)
    // takes the missing width from the plot alone.
    auto* growth = new TGrowth(this, QSize(1019, 434), QSize(780, 434));
    growth->Add(DoubletListBox, {.GrowY = 1});
    growth->Add(SolvedDoubletsListBox, {.GrowY = 1});
    growth->Add(DoubletPaintBox, {.GrowX = 1, .GrowY = 1});
    growth->Add(OkButton, {.MoveX = 1, .MoveY = 1});
    growth->Add(CancelButton, {.MoveY = 1});
    DoubletPaintBox->setToolTip(
        tr("Black: spectrum\nRed and blue: the two fitted peaks\nGreen: both peaks on the "
           "baseline\nDark red: baseline\nThick line: the peak of the selected entry"));

    // Selecting another pair, by mouse or keyboard, triggers a repaint of the plot.
    connect(DoubletListBox, &QListWidget::currentRowChanged, this,
            &TDoubletSolverForm::DoubletListBoxClick);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TDoubletSolverForm::SetSolution(const TDoubletSolverResult& solved) {
    // The copies are stored before the lists are filled, because setCurrentRow below emits
    // currentRowChanged, and the paint it requests reads them.
    ListOfDoublets = solved.Pairs;
    SampleToAnalyse = solved.Sample;
    ResultList = solved.Results;
    DoubletListBox->clear();
    SolvedDoubletsListBox->clear();
    DoubletListBox->addItems(solved.PairLines);
    SolvedDoubletsListBox->addItems(solved.ResultLines);
    // With no pair found, the list stays empty and row -1 reaches ChooseDoubletPlot.
    if (DoubletListBox->count() > 0) {
        DoubletListBox->setCurrentRow(0);
    }
    // Requested directly, so the plot is refreshed even when no row change is signalled.
    DoubletPaintBox->update();
}

bool TDoubletSolverForm::ShowSolution(const TDoubletSolverResult& solved) {
    SetSolution(solved);
    // exec blocks until the dialog closes. Only the OK button returns true, and closing the window
    // counts as rejection.
    return exec() == QDialog::Accepted;
}

void TDoubletSolverForm::DoubletListBoxClick() {
    // update only schedules a paint, and the selected row is read when it happens.
    DoubletPaintBox->update();
}

void TDoubletSolverForm::UpdateDoubletView(QPainter& painter) {
    const QRect rect(0, 0, DoubletPaintBox->width(), DoubletPaintBox->height());
    // currentRow is -1 when no row is selected, and ChooseDoubletPlot decides that case too.
    const TDoubletPlotChoice choice = ChooseDoubletPlot(
        ListOfDoublets, DoubletListBox->currentRow(), SampleToAnalyse.PeakList, ResultList);
    if (choice.Kind == TDoubletPlotChoice::Plot) {
        // Entry indexes the stored results and is drawn over the analysed sample's spectrum. For
        // Nothing, the method draws nothing.
        DrawDoubletPlot(SampleToAnalyse.Sample.Spectrum, ResultList.Result[choice.Entry], painter,
                        rect);
        DrawAxisNames(painter, rect, QCoreApplication::translate("Plots", "channel"),
                      QCoreApplication::translate("Plots", "counts"));
    } else if (choice.Kind == TDoubletPlotChoice::Message) {
        DrawMessagePlot(painter, rect, tr("Doublet Peaks could not identified"));
    }
}
