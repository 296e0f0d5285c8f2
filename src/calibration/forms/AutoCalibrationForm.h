// The window of the automatic energy and peak-width calibration: the
// spectrum on an energy axis with the lines found, the table of lines, the
// coefficients, the RMS and the resolution, the line set chooser, Accept and
// Cancel.
//
// It reads the chosen line set, calls AutoCalibrate and shows its result;
// Accept is enabled only for a result that calibrates. Its texts are
// translated in the context "TAutoCalibrationForm".
#pragma once

#include "calibration/AutoCalibration.h"
#include "core/NumberFormat.h"
#include "core/Prompt.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class TPaintBox;

class TAutoCalibrationForm : public QDialog, public TAutoCalibrator {
    Q_OBJECT

public:
    explicit TAutoCalibrationForm(TPrompt& prompt, char decimalSeparator = LocaleDecimalSeparator(),
                                  QWidget* parent = nullptr);

    std::optional<TAutoCalibrationResult>
    CalibrateAutomatically(const TSampleFile& sample) override;

    // Loads the sample and calibrates with the chosen line set, without
    // showing the window (CalibrateAutomatically does this first).
    void TakeSample(const TSampleFile& sample);
    const TAutoCalibrationResult& Result() const { return Calibration; }

private slots:
    void LineSetComboBoxChange(int index);
    void AcceptButtonClick();

private:
    void createControls();
    void Recalibrate();
    void ShowResult();

    TPrompt& Prompt;
    char DecimalSeparator;
    TPeakList SamplePeakList{};
    std::vector<double> Counts;
    int Offset = 0;
    std::optional<TEnergyCalibration> Current;
    std::vector<TReferenceLine> LibraryLines;
    TAutoCalibrationResult Calibration;

    QComboBox* LineSetComboBox = nullptr;
    TPaintBox* SpectrumPaintBox = nullptr;
    QTableWidget* LinesGrid = nullptr;
    QPlainTextEdit* SummaryMemo = nullptr;
    QPushButton* AcceptButton = nullptr;
    QPushButton* CancelButton = nullptr;
};
