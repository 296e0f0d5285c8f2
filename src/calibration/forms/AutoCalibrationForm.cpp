/*
 * Runs the automatic energy and peak-width calibration of a sample in a dialog. From the sample it
 * takes the counts, the offset and any usable energy calibration, and calibrates them against the
 * chosen set of reference lines. The result fills a table, a summary and the spectrum drawing.
 * Each choice in the line-set box runs the calibration again; the library entry first reads a
 * library file through the prompt. CalibrateAutomatically shows the dialog modally and returns the
 * result only when it was accepted and the calibration succeeded.
 */
#include "calibration/forms/AutoCalibrationForm.h"

#include "library/NuclideLibrary.h"
#include "plots/AutoCalibrationPlot.h"
#include "widgets/Controls.h"
#include "widgets/Growth.h"
#include "widgets/PaintBox.h"
#include "widgets/WindowStyle.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include <memory>

TAutoCalibrationForm::TAutoCalibrationForm(TPrompt& prompt, char decimalSeparator, QWidget* parent)
    : QDialog(parent), Prompt(prompt), DecimalSeparator(decimalSeparator) {
    setObjectName("AutoCalibrationForm");
    setWindowTitle(tr("Automatic Energy and Peak Width Calibration"));
    ApplyWindowStyle(this);
    createControls();
}

void TAutoCalibrationForm::createControls() {
    MakeLabel(this, "LineSetLabel", tr("Lines:"), QRect(8, 11, 60, 17));
    LineSetComboBox = new QComboBox(this);
    LineSetComboBox->setObjectName("LineSetComboBox");
    LineSetComboBox->setGeometry(72, 8, 300, 22);
    // The item order must follow TLineSet, because the box's indexes are cast to that enum in
    // LineSetComboBoxChange and Recalibrate.
    LineSetComboBox->addItems({tr("Natural radionuclides"), tr("Check sources"),
                               tr("Peak list of the sample"), tr("Nuclide library file...")});
    // activated fires on every user choice, including the item already shown. Choosing the library
    // entry again therefore asks for a file again.
    connect(LineSetComboBox, &QComboBox::activated, this,
            &TAutoCalibrationForm::LineSetComboBoxChange);

    SpectrumPaintBox = new TPaintBox(this);
    SpectrumPaintBox->setObjectName("SpectrumPaintBox");
    SpectrumPaintBox->setGeometry(8, 38, 844, 250);
    // The paint callback reads the form's current Counts, Offset and Calibration, so update()
    // after a new calibration draws that result.
    SpectrumPaintBox->OnPaint = [this](QPainter& p, const QRect& r) {
        DrawAutoCalibrationSpectrum(Counts, Offset, Calibration, p, r);
    };

    const QStringList header = AutoCalibrationHeader();
    LinesGrid = new QTableWidget(0, static_cast<int>(header.size()), this);
    LinesGrid->setObjectName("LinesGrid");
    LinesGrid->setGeometry(8, 296, 844, 220);
    LinesGrid->setHorizontalHeaderLabels(header);
    LinesGrid->verticalHeader()->hide();
    LinesGrid->verticalHeader()->setDefaultSectionSize(20);
    LinesGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LinesGrid->setSelectionMode(QAbstractItemView::NoSelection);
    LinesGrid->setWordWrap(false);
    LinesGrid->horizontalHeader()->setStretchLastSection(true);
    // These widths cover the first six columns; the last section stretches to fill the table's
    // width.
    const int widths[] = {70, 80, 110, 95, 100, 85};
    for (int i = 0; i < 6; ++i) {
        LinesGrid->setColumnWidth(i, widths[i]);
    }

    SummaryMemo = new QPlainTextEdit(this);
    SummaryMemo->setObjectName("SummaryMemo");
    SummaryMemo->setGeometry(8, 524, 700, 108);
    SummaryMemo->setReadOnly(true);

    AcceptButton = MakeButton(this, "AcceptButton", tr("Accept"), QRect(724, 560, 128, 30));
    CancelButton = MakeButton(this, "CancelButton", tr("Cancel"), QRect(724, 600, 128, 30));
    connect(AcceptButton, &QPushButton::clicked, this, &TAutoCalibrationForm::AcceptButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // 860 x 640 as laid out; larger, the spectrum and the table take the
    // extra room; smaller (down to 780 x 440, for a small screen or a large
    // scale factor), the spectrum gives up most of the height, the table
    // the rest, and the buttons stay beside the summary.
    auto* growth = new TGrowth(this, QSize(860, 640), QSize(780, 440));
    // With 100 extra pixels of height, the spectrum grows by 60 while the table moves down 60 and
    // grows 40, so they share the room without overlapping. When the dialog is below its laid-out
    // size, the split is 65 to 35.
    growth->Add(SpectrumPaintBox, {.GrowX = 1, .GrowY = 0.6}, {.GrowX = 1, .GrowY = 0.65});
    growth->Add(LinesGrid, {.MoveY = 0.6, .GrowX = 1, .GrowY = 0.4},
                {.MoveY = 0.65, .GrowX = 1, .GrowY = 0.35});
    // The summary and both buttons follow the bottom edge by the whole change in height.
    growth->Add(SummaryMemo, {.MoveY = 1, .GrowX = 1});
    growth->Add(AcceptButton, {.MoveX = 1, .MoveY = 1});
    growth->Add(CancelButton, {.MoveX = 1, .MoveY = 1});
    resize(860, 640);
}

std::optional<TAutoCalibrationResult>
TAutoCalibrationForm::CalibrateAutomatically(const TSampleFile& sample) {
    TakeSample(sample);
    // The Ok check repeats the guard in AcceptButtonClick, so an accepted dialog never returns a
    // failed calibration.
    if (exec() == QDialog::Accepted && Calibration.Ok) {
        return Calibration;
    }
    return std::nullopt;
}

void TAutoCalibrationForm::TakeSample(const TSampleFile& sample) {
    // Kept for the line set that calibrates against the sample's own peak list.
    SamplePeakList = sample.PeakList;
    const TAutoCalibrationInput input = AutoCalibrationInputOf(sample, {}, DecimalSeparator);
    Counts = input.Counts;
    Offset = input.Offset;
    // The sample's energy calibration is offered only when HasUsableEnergyCalibration accepts it.
    Current =
        HasUsableEnergyCalibration(sample) ? std::optional(sample.Calibration.ECal) : std::nullopt;
    Recalibrate();
}

void TAutoCalibrationForm::LineSetComboBoxChange(int index) {
    if (index == static_cast<int>(TLineSet::File)) {
        const QString path =
            Prompt.OpenFileName({"Gamma library files (*.txt)|*.txt", "txt", "NaI_Library.txt"});
        // A cancelled file dialog, or a library that reports a problem, leaves LibraryLines as
        // they were.
        if (!path.isEmpty()) {
            auto library = std::make_unique<TNuclideList>();
            const QString problem = ReadNuclideLibraryFile(path, DecimalSeparator, *library);
            if (!problem.isEmpty()) {
                Prompt.ShowMessage(problem);
            } else {
                LibraryLines = LibraryReferenceLines(*library);
            }
        }
    }
    // Runs in every case, including after a cancelled or failed library read.
    Recalibrate();
}

void TAutoCalibrationForm::Recalibrate() {
    TAutoCalibrationInput input;
    input.Counts = Counts;
    input.Offset = Offset;
    input.DecimalSeparator = DecimalSeparator;
    switch (static_cast<TLineSet>(LineSetComboBox->currentIndex())) {
    case TLineSet::Natural:
        input.Lines = NaturalReferenceLines();
        break;
    case TLineSet::Sources:
        input.Lines = SourceReferenceLines();
        break;
    case TLineSet::PeakList:
        input.Lines = PeakListReferenceLines(SamplePeakList);
        break;
    case TLineSet::File:
        input.Lines = LibraryLines;
        break;
    }
    // The current calibration only where it places lines of this set.
    TSampleFile probe{};
    if (Current) {
        probe.Calibration.ECal = *Current;
        probe.Sample.Spectrum.Size = static_cast<std::uint16_t>(Counts.size());
        probe.Sample.Spectrum.Offset = static_cast<std::uint16_t>(Offset);
        input.Current = AutoCalibrationInputOf(probe, input.Lines).Current;
    }
    Calibration = AutoCalibrate(input);
    ShowResult();
}

void TAutoCalibrationForm::ShowResult() {
    const std::vector<QStringList> rows = AutoCalibrationRows(Calibration, DecimalSeparator);
    // Every cell gets a new item; setItem replaces any item that was already in that cell.
    LinesGrid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) {
            auto* item = new QTableWidgetItem(rows[r][c]);
            item->setToolTip(rows[r][c]); // the whole text of a cut cell
            // Columns 1 to 5 are right-aligned; the first column stays left-aligned.
            if (c > 0 && c < 6) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            LinesGrid->setItem(r, c, item);
        }
    }
    SummaryMemo->setPlainText(AutoCalibrationSummary(Calibration, DecimalSeparator).join('\n'));
    // Accept can be pressed only while the calibration holds Ok.
    AcceptButton->setEnabled(Calibration.Ok);
    SpectrumPaintBox->update();
}

void TAutoCalibrationForm::AcceptButtonClick() {
    if (Calibration.Ok) {
        accept();
    }
}
