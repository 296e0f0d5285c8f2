/*
 * Runs the efficiency calibration dialog over a TEfficiencyCalibrator that holds every value, so
 * the form only copies the calibrator's grid rows and edit texts into its controls and passes each
 * user edit back. GetEfficiencyCurveFromSpectrum loads the sample into the calibrator, answering
 * its questions through the prompt. It then fills the controls and runs the dialog modally. Each
 * handler hands its text to the calibrator, shows any non-empty messages and repaints the curve,
 * whose paint callback draws straight from the calibrator. The FillingGrid flag separates grid
 * cells set by code from cells the user edits.
 */
#include "calibration/forms/EfficiencyForm.h"

#include "plots/EfficiencyPlots.h"
#include "widgets/Controls.h"
#include "widgets/Growth.h"
#include "widgets/PaintBox.h"
#include "widgets/WindowStyle.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>

#include <exception>

namespace {

constexpr int GridRowHeight = 20;
constexpr int FixedColumns = 2; // name and energy come from the peak list
// Background of the header row and of the name and energy columns, which the user cannot select or
// edit.
const QColor FixedCellColour(240, 240, 240);

// The label sits 3 pixels lower than its edit so the two texts line up. Both sit right of x 612,
// so the layout loop in createControls keeps them at the right edge.
QLineEdit* MakeCoefficientEdit(QWidget* parent, const char* name, const char* label, int y) {
    MakeLabel(parent, "", QString::fromLatin1(label), QRect(620, y + 3, 40, 17));
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(664, y, 120, 21);
    return edit;
}

} // namespace

TEfficiencyForm::TEfficiencyForm(TPrompt& prompt, TPeakListEditor& peakListEditor,
                                 char decimalSeparator, QWidget* parent)
    : QDialog(parent), Prompt(prompt), PeakListEditor(peakListEditor), Cal(decimalSeparator) {
    setObjectName("EfficiencyForm");
    setWindowTitle(tr("Efficiency Calibration"));
    ApplyWindowStyle(this);
    resize(792, 520);
    createControls();
}

void TEfficiencyForm::createControls() {
    CurvePaintBox = new TPaintBox(this);
    CurvePaintBox->setObjectName("CurvePaintBox");
    CurvePaintBox->setGeometry(8, 8, 600, 320);
    CurvePaintBox->setCursor(Qt::CrossCursor);
    CurvePaintBox->setToolTip(
        tr("Efficiency against energy: the filled area is the fitted curve, the red "
           "crosses the calibration points with their deviation in percent"));
    // The curve is drawn from the calibrator's state at paint time, so any change in Cal shows
    // after the next update().
    CurvePaintBox->OnPaint = [this](QPainter& p, const QRect& r) {
        DrawEfficiencyCurve(Cal, p, r, true);
    };

    // Starts with a single row, the header; FillPointGrid sets the real row count.
    CalPointStringGrid = new QTableWidget(1, CalGridColumns, this);
    CalPointStringGrid->setObjectName("CalPointStringGrid");
    CalPointStringGrid->setGeometry(8, 336, 600, 176);
    CalPointStringGrid->horizontalHeader()->hide();
    CalPointStringGrid->verticalHeader()->hide();
    CalPointStringGrid->horizontalHeader()->setDefaultSectionSize(116);
    CalPointStringGrid->verticalHeader()->setDefaultSectionSize(GridRowHeight);
    CalPointStringGrid->setWordWrap(false);
    CalPointStringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing on the current cell start an edit, as in a spreadsheet.
    CalPointStringGrid->setEditTriggers(QAbstractItemView::DoubleClicked |
                                        QAbstractItemView::EditKeyPressed |
                                        QAbstractItemView::AnyKeyPressed);

    A1Edit = MakeCoefficientEdit(this, "A1Edit", "A", 8);
    B1Edit = MakeCoefficientEdit(this, "B1Edit", "B", 36);
    EcutEdit = MakeCoefficientEdit(this, "EcutEdit", "Ecut", 64);
    mEdit = MakeCoefficientEdit(this, "mEdit", "m", 92);

    MakeLabel(this, "CursorLabel", tr("Cursor"), 620, 128);
    CursorInfoEdit = MakeReadOnlyEdit(this, QString());
    CursorInfoEdit->setObjectName("CursorInfoEdit");
    CursorInfoEdit->setGeometry(620, 146, 164, 21);

    AddButton = MakeButton(this, "AddButton", tr("SELECT"), QRect(620, 336, 164, 32));
    CalibrateButton =
        MakeButton(this, "CalibrateButton", tr("CALIBRATE"), QRect(620, 376, 164, 32));
    OKButton = MakeButton(this, "OKButton", tr("APPLY"), QRect(620, 480, 164, 32));
    QFont bold = OKButton->font();
    bold.setBold(true);
    OKButton->setFont(bold);
    CalibrateButton->setFont(bold);

    // textEdited: only what the user types. The texts the calibrator writes
    // have already gone through its change handling.
    // A larger window gives its extra width to the curve and the point grid
    // and its extra height to both; the column of edits and buttons keeps
    // to the right edge. A smaller one (down to 780 x 440, for a small
    // screen or a large scale factor) takes the missing height from the
    // curve alone: the grid and the buttons beside it move up.
    auto* growth = new TGrowth(this, QSize(792, 520), QSize(780, 440));
    // Worked example: a window 100 pixels taller than 792 x 520 gives the curve 60 more pixels,
    // and the grid moves down 60 and grows by 40. A window 80 pixels shorter takes all 80 from the
    // curve and moves the grid up 80.
    growth->Add(CurvePaintBox, {.GrowX = 1, .GrowY = 0.6}, {.GrowX = 1, .GrowY = 1});
    growth->Add(CalPointStringGrid, {.MoveY = 0.6, .GrowX = 1, .GrowY = 0.4},
                {.MoveY = 1, .GrowX = 1});
    // Each direct child at x 612 or more keeps to the right edge. SELECT and CALIBRATE follow the
    // grid's top (0.6 when growing, 1 when shrinking) and APPLY follows the bottom edge. The
    // coefficient edits, labels and cursor readout stay at the top.
    for (QWidget* control : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (control->x() < 612) {
            continue; // placed above
        }
        const bool besideGrid = control == AddButton || control == CalibrateButton;
        const double moveY = control == OKButton ? 1.0 : besideGrid ? 0.6 : 0.0;
        growth->Add(control, {.MoveX = 1, .MoveY = moveY},
                    {.MoveX = 1, .MoveY = control == OKButton || besideGrid ? 1.0 : 0.0});
    }

    connect(A1Edit, &QLineEdit::textEdited, this, &TEfficiencyForm::A1EditChange);
    connect(B1Edit, &QLineEdit::textEdited, this, &TEfficiencyForm::B1EditChange);
    connect(EcutEdit, &QLineEdit::textEdited, this, &TEfficiencyForm::EcutEditChange);
    connect(mEdit, &QLineEdit::textEdited, this, &TEfficiencyForm::mEditChange);
    connect(AddButton, &QPushButton::clicked, this, &TEfficiencyForm::AddButtonClick);
    connect(CalibrateButton, &QPushButton::clicked, this, &TEfficiencyForm::CalibrateButtonClick);
    // APPLY closes the dialog with Accepted, which is what lets GetEfficiencyCurveFromSpectrum
    // write the result into the sample.
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    // cellChanged also fires for cells set by code, which is why FillPointGrid raises FillingGrid
    // while it fills.
    connect(CalPointStringGrid, &QTableWidget::cellChanged, this,
            &TEfficiencyForm::CalPointStringGridSetEditText);
    connect(CurvePaintBox, &TPaintBox::MouseMoved, this, &TEfficiencyForm::CurvePaintBoxMouseMove);
}

bool TEfficiencyForm::GetEfficiencyCurveFromSpectrum(TSampleFile& sample) {
    // The question callback offers the current value in the input prompt and answers std::nullopt
    // when the prompt is cancelled. Warnings go out one at a time through ShowMessages.
    Cal.OpenAsking(
        sample,
        [this](TEfficiencyQuestion, const TInputPromptText& prompt,
               const QString& shown) -> std::optional<QString> {
            QString value = shown;
            if (Prompt.InputText(prompt.Caption, prompt.Label, value)) {
                return value;
            }
            return std::nullopt;
        },
        [this](const QString& warning) { ShowMessages({warning}); });
    // Every control is refilled on each opening, because the same window serves every call and
    // could still show a previous sample.
    FillPointGrid();
    ShowCoefficients();
    CursorInfoEdit->clear();
    RedrawCurve();
    // Modal: this returns after APPLY or after the window is closed. Only an accepted dialog
    // reaches ApplyTo, so closing the window never applies the calibrator's results to the sample
    // here.
    if (exec() != QDialog::Accepted) {
        return false;
    }
    Cal.ApplyTo(sample);
    return true;
}

// Empty strings are skipped, so a calibrator call can return an empty text when it has nothing to
// say and no blank message appears.
void TEfficiencyForm::ShowMessages(const QStringList& messages) {
    for (const QString& message : messages) {
        if (!message.isEmpty()) {
            Prompt.ShowMessage(message);
        }
    }
}

// --- Controls from the calibrator ------------------------------------------------

void TEfficiencyForm::FillPointGrid() {
    FillingGrid = true;
    const int rows = static_cast<int>(Cal.GridRows.size());
    // One extra row for the header: calibrator row i shows in grid row i + 1, which
    // CalPointStringGridSetEditText undoes with row - 1.
    CalPointStringGrid->setRowCount(rows + 1);
    const QStringList header = TEfficiencyCalibrator::GridHeader();
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c < CalGridColumns; ++c) {
            const bool fixed = r == 0 || c < FixedColumns;
            // Each calibrator row is read up to column CalGridColumns - 1; header.value gives an
            // empty string for any column the header lacks.
            auto* item = new QTableWidgetItem(r == 0 ? header.value(c) : Cal.GridRows[r - 1][c]);
            // Fixed cells are only enabled, so the user can neither select nor edit them.
            item->setFlags(fixed ? Qt::ItemIsEnabled
                                 : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            if (fixed) {
                item->setBackground(FixedCellColour);
            }
            CalPointStringGrid->setItem(r, c, item);
        }
    }
    // The first editable cell is current, as in a grid with a fixed header
    // row and fixed name and energy columns.
    if (rows > 0) {
        // Row 1, column 2 is the first editable cell of the first data row; with no data rows no
        // cell is made current.
        CalPointStringGrid->setCurrentCell(1, FixedColumns);
    }
    FillingGrid = false;
}

void TEfficiencyForm::ShowCoefficients() {
    // The array order must match both Cal.EditTexts and the TCoefficientEdit values, since
    // CoefficientEditChange indexes the same array by those values.
    const std::array<QLineEdit*, CoefficientEditCount> edits = {A1Edit, B1Edit, EcutEdit, mEdit};
    for (int i = 0; i < CoefficientEditCount; ++i) {
        // Only a changed text is set: setText moves a QLineEdit's cursor to the end and clears its
        // undo history, so an edit that already matches is left alone.
        if (edits[i]->text() != Cal.EditTexts[i]) {
            edits[i]->setText(Cal.EditTexts[i]);
        }
    }
}

void TEfficiencyForm::RedrawCurve() {
    // A repaint of the picture removes the cursor line; the next mouse move
    // draws it again.
    CurvePaintBox->ClearCursor();
    CurvePaintBox->update();
}

// --- Handlers ----------------------------------------------------------------------

void TEfficiencyForm::CoefficientEditChange(TCoefficientEdit edit) {
    const std::array<QLineEdit*, CoefficientEditCount> edits = {A1Edit, B1Edit, EcutEdit, mEdit};
    // The calibrator gets the whole current text, not just the typed change; its single message
    // goes in a list so that an empty one is dropped.
    ShowMessages({Cal.SetEditText(edit, edits[edit]->text())});
    RedrawCurve();
}

void TEfficiencyForm::A1EditChange() {
    CoefficientEditChange(AEdit);
}

void TEfficiencyForm::B1EditChange() {
    CoefficientEditChange(BEdit);
}

void TEfficiencyForm::EcutEditChange() {
    CoefficientEditChange(::EcutEdit); // the enumerator, not the control
}

void TEfficiencyForm::mEditChange() {
    CoefficientEditChange(MEdit);
}

void TEfficiencyForm::AddButtonClick() {
    // The editor works on a copy of the calibrator sample's peak list. The calibrator takes lines
    // from it, and the grid is refilled, only when the editor reports success.
    TPeakList list = Cal.CalSample.PeakList;
    QString origin; // where the editor's list came from does not matter here
    if (PeakListEditor.GetPeakList(list, origin)) {
        Cal.TakeSelectedLines(list);
        FillPointGrid();
    }
    RedrawCurve();
}

void TEfficiencyForm::CalibrateButtonClick() {
    try {
        // ShowCoefficients below runs whether or not the fit threw, so the edits always end up
        // showing the coefficients in force.
        ShowMessages(Cal.FitEfficiency());
    } catch (const std::exception& e) {
        // The step that failed has written nothing; the edits show the
        // values in force.
        Prompt.ShowMessage(QString::fromUtf8(e.what()));
    }
    ShowCoefficients();
    RedrawCurve();
}

void TEfficiencyForm::CalPointStringGridSetEditText(int row, int column) {
    // FillingGrid skips the cellChanged signals from FillPointGrid's own setItem calls; row 0 is
    // the header and is never sent to the calibrator.
    if (FillingGrid || row < 1) {
        return;
    }
    const QTableWidgetItem* item = CalPointStringGrid->item(row, column);
    // A missing item is passed on as an empty text.
    Cal.SetCell(row - 1, column, item ? item->text() : QString());
    RedrawCurve();
}

void TEfficiencyForm::CurvePaintBoxMouseMove(int x) {
    // The readout comes from the calibrator sample's RCal at pixel x, scaled over the box's
    // current width, and is written with the calibrator's decimal separator.
    CurvePaintBox->ShowCursorLine(x);
    CursorInfoEdit->setText(EfficiencyCursorText(Cal.CalSample.Calibration.RCal, x,
                                                 CurvePaintBox->width(), Cal.DecimalSeparator));
}
