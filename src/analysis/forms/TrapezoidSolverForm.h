// The selection window of the trapezoid solver: one check box line per peak
// of the peak list; "Apply Selection" hands the checked lines back.
#pragma once

#include "analysis/TrapezoidSolver.h"

#include <QDialog>

#include <QList>

class QListWidget;
class QPushButton;

// Asks the user which peaks the solver treats (the selection window).
class TTrapezoidSelector {
public:
    virtual ~TTrapezoidSelector() = default;

    // Shows one unchecked line per peak. Returns true when the user applied
    // the selection; `checked` then holds one flag per line.
    virtual bool SelectPeaks(const QStringList& lines, QList<bool>& checked) = 0;
};

class TTrapezoidSolverForm : public QDialog, public TTrapezoidSelector {
    Q_OBJECT

public:
    explicit TTrapezoidSolverForm(QWidget* parent = nullptr);

    // Refills the list with `lines`, all unchecked, and shows the window
    // modally. Returns true on "Apply Selection", with one flag per line.
    bool SelectPeaks(const QStringList& lines, QList<bool>& checked) override;

private:
    void createControls();

    QListWidget* PeakCheckListBox = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
};
