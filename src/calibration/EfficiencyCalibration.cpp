/*
 * Opens a working copy of a sample, answers a missing interval and weight and the reference
 * activity, and keeps the lines with a positive area as calibration lines. Each line's efficiency
 * comes from its area, the interval, its activity, its probability and the weight, and
 * SplitCalPoints puts it into the power-law part above Ecut or the straight-line part at or below
 * it. FitEfficiency fits both parts through the CurveFit routines. The coefficients then pass
 * through their edit texts, so the stored values become the values as shown. Grid and edit changes
 * are written back into CalSample, and ApplyTo copies it to the caller's sample.
 */
#include "calibration/EfficiencyCalibration.h"

#include "analysis/CalibrationFunctions.h"
#include "calibration/CurveFit.h"
#include "core/Ansi.h"
#include "core/Errors.h"
#include "core/NumberFormat.h"
#include "core/Single.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>

#include <QCoreApplication>

namespace {

// Values that replace an invalid answer: interval in seconds, weight in kg and activity in Bq/kg.
// DefaultEcut is the Ecut ApplyTo uses when the Ecut edit does not hold a number.
constexpr std::uint32_t DefaultInterval = 3600;
constexpr float DefaultWeight = 1;
constexpr float DefaultActivity = 1000;
constexpr float DefaultEcut = 50;
// The results given to a line that SELECT adds and that matches no earlier line: activity 1 and
// counts 1000.
constexpr float NewLineActivity = 1;
constexpr float NewLineArea = 1000;

QString Text(const std::string& s) {
    return QString::fromStdString(s);
}

// A prompt answer as a whole number; std::nullopt when it is not one.
std::optional<std::int64_t> WholeNumber(const QString& text) {
    std::int64_t value = 0;
    if (!TryParseInteger(text.toStdString(), value)) {
        return std::nullopt;
    }
    return value;
}

// The number an edit shows, as the change handler reads it.
std::optional<double> EditNumber(const QString& text, char separator) {
    double value = 0;
    if (!TryParseNumber(text.toStdString(), separator, value)) {
        return std::nullopt;
    }
    return value;
}

// The name as the grid shows it: up to the first zero byte, at most 16.
QString PeakNameText(const TPeakEntry& peak) {
    // strnlen is bounded by the array size, so a name that fills all 16 bytes without a
    // terminating zero is still read only inside the array.
    return AnsiToText(std::string_view(peak.Name, strnlen(peak.Name, sizeof peak.Name)));
}

// MEdit falls to the default branch, so any edit value other than the first three reads m.
// SetCoefficient below pairs the edits with the coefficients in the same way.
float Coefficient(const TEfficiencyCalibration& rcal, TCoefficientEdit edit) {
    switch (edit) {
    case AEdit:
        return rcal.A0;
    case BEdit:
        return rcal.B0;
    case EcutEdit:
        return rcal.Ecut;
    default:
        return rcal.m;
    }
}

void SetCoefficient(TEfficiencyCalibration& rcal, TCoefficientEdit edit, float value) {
    switch (edit) {
    case AEdit:
        rcal.A0 = value;
        break;
    case BEdit:
        rcal.B0 = value;
        break;
    case EcutEdit:
        rcal.Ecut = value;
        break;
    default:
        rcal.m = value;
        break;
    }
}

} // namespace

const QString TEfficiencyCalibrator::WarningCaption = QStringLiteral("Warning");

TEfficiencyCalibrator::TEfficiencyCalibrator(char decimalSeparator)
    : DecimalSeparator(decimalSeparator) {}

TInputPromptText TEfficiencyCalibrator::IntervalPrompt() {
    return {QCoreApplication::translate("TEfficiencyForm", "Invalid sample interval!"),
            QCoreApplication::translate("TEfficiencyForm", "Enter correct interval [sec.]")};
}

TInputPromptText TEfficiencyCalibrator::WeightPrompt() {
    return {QCoreApplication::translate("TEfficiencyForm", "Invalid sample weight!"),
            QCoreApplication::translate("TEfficiencyForm", "Enter correct weight [kg]")};
}

TInputPromptText TEfficiencyCalibrator::ActivityPrompt() {
    return {QCoreApplication::translate("TEfficiencyForm", "Source activity"),
            QCoreApplication::translate("TEfficiencyForm", "Enter reference activity [Bq/kg]")};
}

// Source keeps the sample's original lines for AnswerActivity to choose from, while CalSample is
// the copy that the answers and the grid rewrite.
void TEfficiencyCalibrator::Open(const TSampleFile& sample) {
    Source = sample;
    CalSample = sample;
}

bool TEfficiencyCalibrator::IntervalMissing() const {
    return CalSample.Sample.Parameter.SampleInterval == 0;
}

bool TEfficiencyCalibrator::WeightMissing() const {
    // Written as a negated comparison so that a NaN weight also counts as missing: every
    // comparison with NaN is false.
    const float weight = CalSample.Sample.Parameter.Weight;
    return !(weight > 0);
}

QString TEfficiencyCalibrator::AnswerInterval(const QString& text) {
    // The record holds an unsigned interval: a negative answer, or one too
    // large for the field, is as invalid as letters and gets the default.
    const auto value = WholeNumber(text);
    // Examples: "-5", "0" and "4294967296" (one above the largest uint32) all fail this test and
    // give 3600 s, the same as text that does not parse.
    if (value && *value > 0 && *value <= std::numeric_limits<std::uint32_t>::max()) {
        CalSample.Sample.Parameter.SampleInterval = static_cast<std::uint32_t>(*value);
        return {};
    }
    CalSample.Sample.Parameter.SampleInterval = DefaultInterval;
    return QCoreApplication::translate("TEfficiencyForm",
                                       "Invalid input - interval set to 3600 sec.");
}

QString TEfficiencyCalibrator::AnswerWeight(const QString& text) {
    const auto value = WholeNumber(text);
    // Any answer that does not parse, or one of 0 or below, gives 1 kg.
    if (value && *value > 0) {
        CalSample.Sample.Parameter.Weight = ToSingle(static_cast<double>(*value));
        return {};
    }
    CalSample.Sample.Parameter.Weight = DefaultWeight;
    return QCoreApplication::translate("TEfficiencyForm", "Invalid input - weight set to 1 kg");
}

QString TEfficiencyCalibrator::AnswerActivity(const QString& text) {
    QString warning;
    const auto value = WholeNumber(text);
    if (value && *value > 0) {
        ReferenceActivity = ToSingle(static_cast<double>(*value));
    } else {
        ReferenceActivity = DefaultActivity;
        warning = QCoreApplication::translate(
            "TEfficiencyForm", "Invalid input - reference activity set to 1000 Bq/kg");
    }

    // The calibration lines: every line of the sample with a positive area.
    int j = 0;
    // The kept lines are packed toward the front: j counts the lines kept so far. With areas 5, 0
    // and 7, the third line lands in slot 1 and the size becomes 2.
    const int count = UsablePeaks(Source.PeakList);
    for (int i = 0; i < count; ++i) {
        const float area = Source.Results.Result[i].Area;
        if (area > 0) {
            CalSample.PeakList.Peak[j] = Source.PeakList.Peak[i];
            CalSample.Results.Result[j].Area = area;
            // Every kept line gets the one reference activity that was just answered.
            CalSample.Results.Result[j].Activity = ReferenceActivity;
            ++j;
        }
    }
    // Both sizes are set to the same count, so the peak list and the results stay parallel for the
    // code that indexes them together.
    CalSample.PeakList.Size = static_cast<std::uint8_t>(j);
    CalSample.Results.Size = static_cast<std::uint8_t>(j);

    // The order matters. The points are split from the new lines, the grid shows the same lines,
    // and the coefficient texts are written last.
    SplitCalPoints();
    FillPointGrid();
    ShowCoefficients();
    return warning;
}

void TEfficiencyCalibrator::OpenAsking(const TSampleFile& sample, const TEfficiencyAsk& ask,
                                       const TEfficiencyWarn& warn) {
    // Each prompt shows the answer the previous prompt produced. A cancel leaves the shared text
    // as it is, so the shown text counts as the answer: interval "600" followed by a cancelled
    // weight prompt reads the weight from "600".
    QString shared; // the text every prompt shows first
    const auto answer = [&](TEfficiencyQuestion question, const TInputPromptText& prompt) {
        if (const std::optional<QString> given = ask(question, prompt, shared)) {
            shared = *given;
        }
        return shared;
    };
    // Only non-empty warnings are passed on, and each one goes out right after its own answer,
    // before the next prompt.
    const auto keep = [&warn](const QString& warning) {
        if (!warning.isEmpty()) {
            warn(warning);
        }
    };
    Open(sample);
    // The interval and weight are asked only when they are missing; the activity is asked every
    // time, because its answer also builds the calibration lines.
    if (IntervalMissing()) {
        keep(AnswerInterval(answer(TEfficiencyQuestion::Interval, IntervalPrompt())));
    }
    if (WeightMissing()) {
        keep(AnswerWeight(answer(TEfficiencyQuestion::Weight, WeightPrompt())));
    }
    keep(AnswerActivity(answer(TEfficiencyQuestion::Activity, ActivityPrompt())));
}

QStringList TEfficiencyCalibrator::OpenWithAnswers(const TSampleFile& sample,
                                                   const TEfficiencyAnswers& answers) {
    QStringList warnings;
    // The ask callback ignores the prompt texts and returns the preset answers. Warnings are
    // collected in the order OpenAsking reports them.
    OpenAsking(
        sample,
        [&answers](TEfficiencyQuestion question, const TInputPromptText&, const QString&) {
            switch (question) {
            case TEfficiencyQuestion::Interval:
                return answers.Interval;
            case TEfficiencyQuestion::Weight:
                return answers.Weight;
            case TEfficiencyQuestion::Activity:
                break;
            }
            // Activity leaves the switch and returns here, so every path of the lambda returns a
            // value.
            return answers.Activity;
        },
        [&warnings](const QString& warning) { warnings << warning; });
    return warnings;
}

double TEfficiencyCalibrator::PointEfficiency(int line) const {
    // An index outside the arrays gives 0, which SplitCalPoints treats as unusable.
    if (line < 0 || line >= MaxPeaks) {
        return 0;
    }
    // Left to right in extended precision, stored as a double.
    long double y = CalSample.Results.Result[line].Area;
    y = y * 100;
    y = y / CalSample.Sample.Parameter.SampleInterval;
    y = y / CalSample.Results.Result[line].Activity;
    y = y / CalSample.PeakList.Peak[line].Probability;
    y = y / CalSample.Sample.Parameter.Weight;
    return static_cast<double>(y);
}

void TEfficiencyCalibrator::SplitCalPoints() {
    // Only the counts are reset. Entries past CalPointCount keep old values and are never read.
    CalPoints.CalPointCount = 0;
    LinCalPoints.CalPointCount = 0;
    const double ecut = CalSample.Calibration.RCal.Ecut;
    const int count = UsablePeaks(CalSample.PeakList);
    for (int i = 0; i < count; ++i) {
        const TPeakResult result = CalSample.Results.Result[i];
        const float probability = CalSample.PeakList.Peak[i].Probability;
        // The negated comparisons also reject NaN fields.
        if (!(result.Area > 0) || !(result.Activity > 0) || !(probability > 0)) {
            continue;
        }
        const double y = PointEfficiency(i);
        // A zero interval or weight, or typed extremes, can leave no usable
        // efficiency; such a point would only break the fit and the plot.
        if (!std::isfinite(y) || !(y > 0)) {
            continue;
        }
        const double energy = CalSample.PeakList.Peak[i].Energy;
        // The comparison is strict, so a line exactly at Ecut goes to the straight-line part.
        TCalPoints& points = energy > ecut ? CalPoints : LinCalPoints;
        points.Xi[points.CalPointCount] = energy;
        points.Yi[points.CalPointCount] = y;
        ++points.CalPointCount;
    }
}

QStringList TEfficiencyCalibrator::FitEfficiency() {
    // The points are split again so the fit uses the current grid and the current Ecut.
    SplitCalPoints();
    // The coefficients are changed on a local copy. Each part is stored only after its own fit has
    // succeeded.
    TEfficiencyCalibration rcal = CalSample.Calibration.RCal;
    try {
        if (CalPoints.CalPointCount > 1) {
            // Points at one energy leave the power law undetermined. The
            // elimination reports that only when its rounding leaves an
            // exact zero pivot, so the case is refused here with the same
            // message, whatever the energy.
            const auto x = std::span(CalPoints.Xi).first(CalPoints.CalPointCount);
            // For example, two points both at 662 keV are refused here.
            if (std::ranges::all_of(x, [&x](double e) { return e == x[0]; })) {
                throw EMathError(QCoreApplication::translate(
                    "Files", "Error in GaussJordan: matrix is singular"));
            }
            // a and b start at the current values. PowerLawFit writes them only on success.
            float a = rcal.A0;
            float b = rcal.B0;
            PowerLawFit(CalPoints.Xi, CalPoints.Yi, CalPoints.CalPointCount, a, b);
            rcal.A0 = a;
            rcal.B0 = b;
            // This is stored at once, so a failure in the line fit below leaves this power law in
            // force, which the catch block then shows.
            CalSample.Calibration.RCal = rcal;
        }
        if (LinCalPoints.CalPointCount > 0) {
            const double x0 = rcal.Ecut;
            // The anchor is the efficiency the current coefficients give at Ecut, so the fitted
            // line passes through (Ecut, EfficiencyAt(Ecut)).
            const double y0 = EfficiencyAt(rcal, rcal.Ecut);
            if (!std::isfinite(y0)) {
                throw EMathError(QCoreApplication::translate(
                    "Files", "Efficiency at Ecut is not a finite number"));
            }
            float slope = rcal.m;
            AnchoredSlopeFit(LinCalPoints.Xi, LinCalPoints.Yi, LinCalPoints.CalPointCount, x0, y0,
                             slope);
            // A slope too large for the float field becomes infinite when stored, and is refused
            // here rather than kept.
            if (!std::isfinite(slope)) {
                throw EMathError(QCoreApplication::translate(
                    "Files", "Slope below Ecut is not a finite number"));
            }
            rcal.m = slope;
            CalSample.Calibration.RCal = rcal;
        }
    } catch (const EMathError&) {
        // A power law fitted before a failing slope stays in force, so the
        // edits must show it before the error is reported.
        ShowCoefficients();
        throw;
    }
    return ShowCoefficients();
}

QStringList TEfficiencyCalibrator::ShowCoefficients() {
    QStringList errors;
    // Only an edit whose text differs from the new one goes through SetEditText, so unchanged
    // edits are not read again.
    for (int e = 0; e < CoefficientEditCount; ++e) {
        const auto edit = static_cast<TCoefficientEdit>(e);
        const QString text = Text(
            FormatFixed(Coefficient(CalSample.Calibration.RCal, edit), 6, 6, DecimalSeparator));
        if (text != EditTexts[e]) {
            const QString error = SetEditText(edit, text);
            if (!error.isEmpty()) {
                errors << error;
            }
        }
    }
    return errors;
}

QString TEfficiencyCalibrator::SetEditText(TCoefficientEdit edit, const QString& text) {
    if (edit < 0 || edit >= CoefficientEditCount) {
        return {};
    }
    // The text is kept even when it does not parse, so the edit shows what was typed while the
    // coefficient keeps its earlier value.
    EditTexts[edit] = text;
    const auto value = EditNumber(text, DecimalSeparator);
    if (!value) {
        return QCoreApplication::translate("TEfficiencyForm", "'%1' is not a valid number")
            .arg(text);
    }
    TEfficiencyCalibration rcal = CalSample.Calibration.RCal;
    // The coefficient becomes the float nearest to the text. After a fit, A0 therefore holds the
    // value rounded to six decimals, not the fitted value.
    SetCoefficient(rcal, edit, ToSingle(*value));
    CalSample.Calibration.RCal = rcal;
    return {};
}

QStringList TEfficiencyCalibrator::GridHeader() {
    return {QCoreApplication::translate("TEfficiencyForm", "Nuclide"),
            QCoreApplication::translate("TEfficiencyForm", "Energy [keV]"),
            QCoreApplication::translate("TEfficiencyForm", "Probability [%]"),
            QCoreApplication::translate("TEfficiencyForm", "Activity[Bq/kg]"),
            QCoreApplication::translate("TEfficiencyForm", "Counts")};
}

void TEfficiencyCalibrator::FillPointGrid() {
    const int count = UsablePeaks(CalSample.PeakList);
    // One row of empty texts per line. Row i describes line i of CalSample, which ReadPointGrid
    // relies on.
    GridRows.assign(static_cast<std::size_t>(count), {});
    for (int i = 0; i < count; ++i) {
        const TPeakEntry peak = CalSample.PeakList.Peak[i];
        const TPeakResult result = CalSample.Results.Result[i];
        auto& row = GridRows[static_cast<std::size_t>(i)];
        row[0] = PeakNameText(peak);
        row[1] = QString::number(peak.Energy);
        // The numbers are written with DecimalSeparator, so ReadPointGrid reads them back with the
        // same separator.
        row[2] = Text(FormatGeneral(peak.Probability, DecimalSeparator, 6));
        row[3] = Text(FormatGeneral(result.Activity, DecimalSeparator, 6));
        row[4] = Text(FormatGeneral(result.Area, DecimalSeparator, 6));
    }
}

void TEfficiencyCalibrator::SetCell(int row, int column, const QString& text) {
    if (row < 0 || row >= static_cast<int>(GridRows.size()) || column < 0 ||
        column >= CalGridColumns) {
        return;
    }
    // Only the one cell changes. Then the whole grid is read back and the points are split again;
    // the coefficients stay as they are until FitEfficiency.
    GridRows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
    ReadPointGrid();
    SplitCalPoints();
}

void TEfficiencyCalibrator::ReadPointGrid() {
    // Unreadable cells read 0; an energy outside the field's 0 .. 65535 keV
    // reads 0 as well, so the point is only ever at an energy it can keep.
    const int count = std::min<int>(static_cast<int>(GridRows.size()), MaxPeaks);
    const auto number = [this](const QString& cell) {
        return ToSingle(EditNumber(cell, DecimalSeparator).value_or(0));
    };
    for (int i = 0; i < count; ++i) {
        const auto& row = GridRows[static_cast<std::size_t>(i)];
        TPeakEntry peak = CalSample.PeakList.Peak[i];
        // A name is rewritten only when its cell changed, so the raw bytes
        // that SELECT compares (those after the terminating zero too) stay
        // as the list gave them. A name may fill all 16 bytes, as in the list.
        if (row[0] != PeakNameText(peak)) {
            const std::string name = TextToAnsi(row[0]);
            // Zero-filling first clears the bytes after a shorter new name. The copy may fill all
            // 16 bytes with no terminating zero.
            std::memset(peak.Name, 0, sizeof peak.Name);
            std::memcpy(peak.Name, name.data(), std::min(name.size(), sizeof peak.Name));
        }
        const auto energy = WholeNumber(row[1]);
        // Examples: "70000" and "-1" both fall outside 0 .. 65535 and store 0.
        peak.Energy = energy && *energy >= 0 && *energy <= std::numeric_limits<std::uint16_t>::max()
                          ? static_cast<std::uint16_t>(*energy)
                          : 0;
        peak.Probability = number(row[2]);
        CalSample.PeakList.Peak[i] = peak;
        TPeakResult result = CalSample.Results.Result[i];
        result.Activity = number(row[3]);
        result.Area = number(row[4]);
        CalSample.Results.Result[i] = result;
    }
    // The sizes follow the number of rows read, so lines beyond the grid drop out of the list.
    CalSample.PeakList.Size = static_cast<std::uint8_t>(count);
    CalSample.Results.Size = static_cast<std::uint8_t>(count);
}

bool TEfficiencyCalibrator::SamePeakEntry(const TPeakEntry& a, const TPeakEntry& b) {
    // The fields are copied into float locals before the == comparisons. An entry whose
    // probability or limit is NaN never matches anything, not even itself.
    const float pa = a.Probability, pb = b.Probability, la = a.Limit, lb = b.Limit;
    // memcmp compares all the name bytes, including those after a terminating zero. This is why
    // ReadPointGrid leaves unchanged names byte for byte.
    return std::memcmp(a.Name, b.Name, sizeof a.Name) == 0 && a.Energy == b.Energy && pa == pb &&
           la == lb;
}

void TEfficiencyCalibrator::TakeSelectedLines(const TPeakList& newList) {
    // The old list and results are copied before the new list overwrites them, so matches can
    // still be looked up.
    const TPeakList oldList = CalSample.PeakList;
    const TResultList oldResults = CalSample.Results;
    CalSample.PeakList = newList;
    const int count = UsablePeaks(newList);
    CalSample.PeakList.Size = static_cast<std::uint8_t>(count);
    CalSample.Results.Size = static_cast<std::uint8_t>(count);
    const int oldCount = UsablePeaks(oldList);
    for (int i = 0; i < count; ++i) {
        TPeakResult result{NewLineActivity, 0, NewLineArea};
        // When the old list holds equal entries, the first one's result is taken.
        for (int k = 0; k < oldCount; ++k) {
            if (SamePeakEntry(newList.Peak[i], oldList.Peak[k])) {
                result = oldResults.Result[k];
                break;
            }
        }
        CalSample.Results.Result[i] = result;
    }
    // The grid and the points are rebuilt, but there is no fit; the coefficients wait for
    // FitEfficiency.
    FillPointGrid();
    SplitCalPoints();
}

std::vector<TCurvePoint> TEfficiencyCalibrator::CurvePoints() const {
    std::vector<TCurvePoint> points;
    const TEfficiencyCalibration rcal = CalSample.Calibration.RCal;
    // Power-law points first, then the straight-line points; PowerPart records which part each
    // point came from.
    for (const TCalPoints* part : {&CalPoints, &LinCalPoints}) {
        for (int n = 0; n < part->CalPointCount; ++n) {
            TCurvePoint p;
            p.Energy = part->Xi[n];
            p.Efficiency = part->Yi[n];
            p.PowerPart = part == &CalPoints;
            // The deviation is a percentage of the point's own efficiency. For example, 0.002
            // against a curve value of 0.0019 gives (0.0001·100)/0.002 = 5.
            p.Deviation = (p.Efficiency - EfficiencyAt(rcal, p.Energy)) * 100 / p.Efficiency;
            p.DeviationText =
                Text(FormatFixed(p.Deviation, 3, 2, DecimalSeparator)) + QLatin1Char('%');
            points.push_back(p);
        }
    }
    return points;
}

void TEfficiencyCalibrator::ApplyTo(TSampleFile& sample) const {
    // The whole sample is replaced by the working copy: its lines, results, interval, weight and
    // calibration.
    sample = CalSample;
    TEfficiencyCalibration rcal = sample.Calibration.RCal;
    // m and Ecut are read from the edit texts, not from RCal. A text that is not a number gives 0
    // and 50 here even though RCal kept the earlier value.
    rcal.m = ToSingle(EditNumber(EditTexts[MEdit], DecimalSeparator).value_or(0));
    rcal.Ecut = ToSingle(EditNumber(EditTexts[EcutEdit], DecimalSeparator).value_or(DefaultEcut));
    sample.Calibration.RCal = rcal;
}
