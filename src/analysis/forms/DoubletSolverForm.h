// The doublet solver window: the pairs found, the shares of the solved pairs
// and a plot of the selected pair; the user keeps or discards the results.
#pragma once

#include "analysis/DoubletSolver.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPainter;
class QPushButton;
class QWidget;

// The doublet solver window as the main window sees it.
class TDoubletView {
public:
    virtual ~TDoubletView() = default;

    // Shows what a run of the solver found, modally; true when the user keeps
    // the results.
    virtual bool ShowSolution(const TDoubletSolverResult& solved) = 0;
};

class TDoubletSolverForm : public QDialog, public TDoubletView {
    Q_OBJECT

public:
    explicit TDoubletSolverForm(QWidget* parent = nullptr);

    // Fills the lists from `solved` (the first pair selected) and shows the
    // window modally; true on "Use Doublet Solver Results".
    bool ShowSolution(const TDoubletSolverResult& solved) override;

    // Draws the plot of the selected pair into the paint box's client area.
    void UpdateDoubletView(QPainter& painter);

private slots:
    void DoubletListBoxClick();

private:
    void createControls();
    void SetSolution(const TDoubletSolverResult& solved);

    // What the plot draws from: the pairs, the analysed sample and the results.
    TDoubletList ListOfDoublets;
    TSampleFile SampleToAnalyse{};
    TDoubletResultList ResultList;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QListWidget* DoubletListBox = nullptr;
    QListWidget* SolvedDoubletsListBox = nullptr;
    QWidget* DoubletPaintBox = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
};
