// The "Laboratory" settings dialog: the laboratory's name, the lines of its
// address and the operator, which the printed protocol states. The dialog
// edits a copy; the caller keeps it in the user's settings on OK.
#pragma once

#include "core/Laboratory.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

class TLaboratoryForm : public QDialog {
    Q_OBJECT
public:
    explicit TLaboratoryForm(QWidget* parent = nullptr);

    // Shows `laboratory` modally; on OK writes what the user typed into it
    // and returns true, on Cancel leaves it as it was.
    bool EditLaboratory(TLaboratory& laboratory);

    // The laboratory the fields hold now.
    TLaboratory Fields() const;

    QLineEdit* NameEdit;
    QPlainTextEdit* AddressMemo; // one address line per line
    QLineEdit* OperatorEdit;
};
