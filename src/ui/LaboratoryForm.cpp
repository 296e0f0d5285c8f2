/*
 * Builds a modal dialog with three fields for a laboratory's name, address lines and operator, and
 * passes a TLaboratory through them. EditLaboratory fills the fields from the given value and runs
 * the dialog. Only on OK does it overwrite the value with Fields(), which rebuilds a laboratory
 * from the name line, the address lines and the operator text.
 */
#include "ui/LaboratoryForm.h"

#include "widgets/WindowStyle.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TLaboratoryForm::TLaboratoryForm(QWidget* parent) : QDialog(parent) {
    setObjectName("LaboratoryForm");
    setWindowTitle(tr("Laboratory"));
    ApplyWindowStyle(this);

    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName("NameEdit");
    NameEdit->setToolTip(tr("The laboratory's name, printed in bold at the top of the protocol"));
    AddressMemo = new QPlainTextEdit(this);
    AddressMemo->setObjectName("AddressMemo");
    AddressMemo->setToolTip(tr("The laboratory's address, one line per line"));
    AddressMemo->setTabChangesFocus(true);
    // The memo is fixed at four line spacings plus 12 pixels, so a 16-pixel spacing gives 4 × 16 +
    // 12 = 76 pixels.
    AddressMemo->setFixedHeight(4 * fontMetrics().lineSpacing() + 12);
    OperatorEdit = new QLineEdit(this);
    OperatorEdit->setObjectName("OperatorEdit");
    OperatorEdit->setToolTip(tr("The operator named on the protocol's signature line"));

    auto* fields = new QFormLayout;
    fields->addRow(tr("Name:"), NameEdit);
    fields->addRow(tr("Address:"), AddressMemo);
    fields->addRow(tr("Operator:"), OperatorEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

bool TLaboratoryForm::EditLaboratory(TLaboratory& laboratory) {
    NameEdit->setText(laboratory.Name);
    // Joining the address lines with newlines shows one address line per memo line, and Fields
    // splits them back at the same character.
    AddressMemo->setPlainText(laboratory.Address.join(QLatin1Char('\n')));
    OperatorEdit->setText(laboratory.Operator);
    NameEdit->setFocus();
    if (exec() != QDialog::Accepted) {
        return false;
    }
    laboratory = Fields();
    return true;
}

TLaboratory TLaboratoryForm::Fields() const {
    // The name becomes the first element, followed by each memo line. An empty memo still adds one
    // empty string, because QString::split keeps empty parts by default.
    return LaboratoryOfLines(QStringList{NameEdit->text()} +
                                 AddressMemo->toPlainText().split(QLatin1Char('\n')),
                             OperatorEdit->text());
}
