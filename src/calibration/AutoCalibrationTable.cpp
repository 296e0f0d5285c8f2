/*
 * Formats the calibration's outcome as text: numbers with the caller's decimal separator, line
 * labels, the refusal message, the table rows and the summary lines. Every visible text is
 * translated in the context "TAutoCalibrationForm". Refuse rewrites work.Result in place and
 * returns a copy of it. The table and summary functions only read a finished result.
 */
#include "calibration/AutoCalibrationWork.h"

#include "core/NumberFormat.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

namespace AutoCalibrationSteps {

QString Number(double value, int decimals, char separator) {
    return QString::fromStdString(FormatFixed(value, 15, decimals, separator));
}

QString LineLabel(const QString& name, double energy, char separator) {
    // For example, LineLabel("Tl-208", 583.2, '.') gives "Tl-208 583.2 keV".
    return name + QLatin1Char(' ') + Number(energy, 1, separator) + QStringLiteral(" keV");
}

QString LineLabel(const TAutoLine& line, char separator) {
    return LineLabel(line.Name, line.Energy, separator);
}

TAutoCalibrationResult Refuse(TAutoCalibrationWork& work, const QString& why) {
    TAutoCalibrationResult& result = work.Result;
    const char sep = work.Separator;
    QStringList found;
    // Only found lines are named, each with its channel to one decimal, e.g. "Cs-137 661.7 keV
    // (channel 303.6)"; when none is found, the message says "none".
    for (const TAutoLine& l : result.Lines) {
        if (l.Found) {
            found << LineLabel(l, sep) + QStringLiteral(" (") +
                         QCoreApplication::translate("TAutoCalibrationForm", "channel") +
                         QLatin1Char(' ') + Number(l.Channel, 1, sep) + QLatin1Char(')');
        }
    }
    // The coefficients are zeroed so that a refused result carries none; the lines, peaks and
    // notes gathered so far stay in place.
    result.Ok = false;
    result.ECal = {};
    result.WCal = {};
    result.Message =
        QCoreApplication::translate("TAutoCalibrationForm", "Not calibrated: %1. Lines found: %2.")
            .arg(why, found.isEmpty() ? QCoreApplication::translate("TAutoCalibrationForm", "none")
                                      : found.join(QStringLiteral(", ")));
    // A copy is returned, and work.Result keeps the same refused state.
    return result;
}

} // namespace AutoCalibrationSteps

using AutoCalibrationSteps::Number;

// --- Texts -------------------------------------------------------------------

QStringList AutoCalibrationHeader() {
    return {QCoreApplication::translate("TAutoCalibrationForm", "Line"),
            QCoreApplication::translate("TAutoCalibrationForm", "Energy (keV)"),
            QCoreApplication::translate("TAutoCalibrationForm", "Channel"),
            QCoreApplication::translate("TAutoCalibrationForm", "Residual (keV)"),
            QCoreApplication::translate("TAutoCalibrationForm", "Width measured"),
            QCoreApplication::translate("TAutoCalibrationForm", "Width fitted"),
            QCoreApplication::translate("TAutoCalibrationForm", "Used")};
}

std::vector<QStringList> AutoCalibrationRows(const TAutoCalibrationResult& result, char separator) {
    std::vector<QStringList> rows;
    for (const TAutoLine& l : result.Lines) {
        QString used;
        // The "Used" cell reads "energy and width" when a line served both fits. For energy only,
        // it reads "energy" followed by "; " and the line's note. Otherwise it shows the note, or
        // "not used" when the note is empty.
        if (l.UsedForEnergy && l.UsedForWidth) {
            used = QCoreApplication::translate("TAutoCalibrationForm", "energy and width");
        } else if (l.UsedForEnergy) {
            used = QCoreApplication::translate("TAutoCalibrationForm", "energy") +
                   QStringLiteral("; ") + l.Note;
        } else {
            used = l.Note.isEmpty()
                       ? QCoreApplication::translate("TAutoCalibrationForm", "not used")
                       : l.Note;
        }
        // A cell stays empty where a line has no value. The channel appears only for found lines,
        // the residual only for lines used for energy, and each width only when it is positive.
        // For example, a found line gives "303.60 ± 4.12".
        rows.push_back({l.Name, Number(l.Energy, 1, separator),
                        l.Found ? Number(l.Channel, 2, separator) + QString::fromUtf8(" ± ") +
                                      Number(l.Uncertainty, 2, separator)
                                : QString(),
                        l.UsedForEnergy ? Number(l.Residual, 2, separator) : QString(),
                        l.Measured > 0 ? Number(l.Measured, 2, separator) : QString(),
                        l.Fitted > 0 ? Number(l.Fitted, 2, separator) : QString(), used});
    }
    return rows;
}

QStringList AutoCalibrationSummary(const TAutoCalibrationResult& result, char separator) {
    // A refused result summarises to its message alone, with no coefficient lines.
    if (!result.Ok) {
        return {result.Message};
    }
    const auto g = [separator](float v) {
        return QString::fromStdString(FormatGeneral(v, separator, 7));
    };
    const TEnergyCalibration e = result.ECal;
    const TPeakWidthCalibration w = result.WCal;
    return {QCoreApplication::translate(
                "TAutoCalibrationForm",
                "Channel = C0 + C1*E + C2*E^2 + C3*E^3: C0 = %1, C1 = %2, C2 = %3, C3 = %4")
                .arg(g(e.C0), g(e.C1), g(e.C2), g(e.C3)),
            QCoreApplication::translate("TAutoCalibrationForm",
                                        "Width = W0 + W1*ch + W2*ch^2: W0 = %1, W1 = %2, W2 = %3")
                .arg(g(w.W0), g(w.W1), g(w.W2)),
            QCoreApplication::translate("TAutoCalibrationForm",
                                        "RMS of the energy residuals: %1 keV (%2 lines, degree %3)")
                .arg(Number(result.RmsKeV, 2, separator))
                .arg(std::count_if(result.Lines.begin(), result.Lines.end(),
                                   [](const TAutoLine& l) { return l.UsedForEnergy; }))
                .arg(result.EnergyDegree),
            QCoreApplication::translate("TAutoCalibrationForm", "Resolution at 662 keV: %1 % FWHM")
                .arg(Number(result.Resolution, 1, separator))};
}
