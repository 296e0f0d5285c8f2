/*
 * Provides the dialog view used by RunSpecConfigDialog. It has fixed-position controls for
 * threshold, time to peak and background subtraction, plus a peak combo box and a detection limit
 * edit that stay hidden. SpectrometerConfig passes this form as the view, together with its own
 * Fields and the locale's decimal separator, so parsing and checks stay in the shared functions.
 * Execute copies the fields into the controls, runs the modal loop and copies the controls back.
 */
#include "instrument/forms/SpecConfigForm.h"
#include "widgets/WindowStyle.h"

#include "core/NumberFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The prompt is held by reference, so it must outlive the form.
TSpecConfigForm::TSpecConfigForm(TPrompt& prompt, QWidget* parent)
    : QDialog(parent), Prompt(prompt) {
    setWindowTitle(QStringLiteral("Zel-Korda"));
    ApplyWindowStyle(this);
    setFixedSize(250, 140);

    PeakThresholdLabel = new QLabel(tr("Peak Threshold [mV]"), this);
    PeakThresholdLabel->setGeometry(16, 16, 130, 16);
    PeakThresholdEdit = new QLineEdit(this);
    PeakThresholdEdit->setObjectName(QStringLiteral("PeakThresholdEdit"));
    PeakThresholdEdit->setGeometry(152, 13, 80, 21);

    TimeToPeakLabel = new QLabel(tr("Time To Peak [\u00B5s]"), this);
    TimeToPeakLabel->setGeometry(16, 44, 130, 16);
    TimeToPeakEdit = new QLineEdit(this);
    TimeToPeakEdit->setObjectName(QStringLiteral("TimeToPeakEdit"));
    TimeToPeakEdit->setGeometry(152, 41, 80, 21);

    SubtractBackgroundCheckBox = new QCheckBox(tr("Subtract background spectrum "), this);
    SubtractBackgroundCheckBox->setObjectName(QStringLiteral("SubtractBackgroundCheckBox"));
    SubtractBackgroundCheckBox->setToolTip(
        tr("The spectrometer subtracts its stored background spectrum from each measurement"));
    SubtractBackgroundCheckBox->setGeometry(16, 72, 216, 17);

    PeakListComboBox = new QComboBox(this);
    PeakListComboBox->setObjectName(QStringLiteral("PeakListComboBox"));
    PeakListComboBox->setGeometry(16, 96, 120, 21);
    // Hidden, but still filled and read back by Execute, so the stored peak index passes through
    // the dialog.
    PeakListComboBox->hide();

    DetectionLimitEdit = new QLineEdit(QStringLiteral("DetectionLimitEdit"), this);
    DetectionLimitEdit->setObjectName(QStringLiteral("DetectionLimitEdit"));
    DetectionLimitEdit->setGeometry(140, 96, 80, 21);
    // Hidden as well; its text is still read back as the detection limit.
    DetectionLimitEdit->hide();

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(88, 104, 75, 25);
    // The default button, so Enter in an edit accepts the dialog.
    OKButton->setDefault(true);
    // Only OK accepts; any other way of closing rejects, and Execute then returns false.
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

bool TSpecConfigForm::SpectrometerConfig(const TPeakList& peakList, TSpecConfig& config) {
    // Fields is a member and lives across calls; FillSpecConfigFields refreshes it from config
    // before the dialog opens.
    return RunSpecConfigDialog(*this, Prompt, peakList, config, Fields, LocaleDecimalSeparator());
}

bool TSpecConfigForm::Execute(TSpecConfigFields& fields) {
    PeakThresholdEdit->setText(fields.PeakThreshold);
    TimeToPeakEdit->setText(fields.TimeToPeak);
    SubtractBackgroundCheckBox->setChecked(fields.SubtractBackground);
    PeakListComboBox->clear();
    PeakListComboBox->addItems(fields.PeakItems);
    // An index of -1 leaves the combo box with no current item.
    PeakListComboBox->setCurrentIndex(fields.PeakIndex);
    PeakThresholdEdit->setFocus();
    // Blocks in a modal loop until OK accepts or the dialog is rejected.
    const bool confirmed = exec() == QDialog::Accepted;
    // Control values are copied back even when the dialog was rejected; the return value tells the
    // caller whether to use them.
    fields.PeakThreshold = PeakThresholdEdit->text();
    fields.TimeToPeak = TimeToPeakEdit->text();
    fields.SubtractBackground = SubtractBackgroundCheckBox->isChecked();
    fields.PeakIndex = PeakListComboBox->currentIndex();
    fields.DetectionLimit = DetectionLimitEdit->text();
    return confirmed;
}
