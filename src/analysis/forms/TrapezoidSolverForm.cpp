/*
 * A fixed-size modal dialog that lists one checkable line per peak and reports which lines the
 * user checked. The constructor builds the list and the two buttons once. Each SelectPeaks call
 * refills the list, runs exec(), and reads the check states back only when the dialog was
 * accepted. After a discard, `checked` keeps whatever the caller passed in.
 */
#include "analysis/forms/TrapezoidSolverForm.h"
#include "widgets/WindowStyle.h"

#include <QListWidget>
#include <QPalette>
#include <QPushButton>

TTrapezoidSolverForm::TTrapezoidSolverForm(QWidget* parent) : QDialog(parent) {
    createControls();
}

void TTrapezoidSolverForm::createControls() {
    setObjectName("TrapezoidSolverForm");
    setWindowTitle(tr("Trapezoid Solver"));
    setFixedSize(202, 284);
    ApplyWindowStyle(this);

    PeakCheckListBox = new QListWidget(this);
    PeakCheckListBox->setObjectName("PeakCheckListBox");
    PeakCheckListBox->setToolTip(tr("Checked peaks are evaluated with a trapezoid baseline"));
    PeakCheckListBox->setGeometry(8, 8, 184, 226);

    OkButton = new QPushButton(tr("Apply Selection"), this);
    OkButton->setObjectName("OkButton");
    OkButton->setGeometry(8, 240, 89, 33);
    CancelButton = new QPushButton(tr("Discard Selection"), this);
    CancelButton->setObjectName("CancelButton");
    CancelButton->setGeometry(103, 240, 89, 33);

    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool TTrapezoidSolverForm::SelectPeaks(const QStringList& lines, QList<bool>& checked) {
    PeakCheckListBox->clear();
    for (const QString& line : lines) {
        auto* item = new QListWidgetItem(line, PeakCheckListBox);
        // Items are not user-checkable by default; without this flag, setting the check state
        // would show a box the user cannot toggle.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    if (exec() != QDialog::Accepted) {
        return false;
    }
    checked.clear();
    // On accept, `checked` gets exactly one flag per line, in list order, replacing anything it
    // held before.
    for (int i = 0; i < PeakCheckListBox->count(); ++i) {
        checked << (PeakCheckListBox->item(i)->checkState() == Qt::Checked);
    }
    return true;
}
