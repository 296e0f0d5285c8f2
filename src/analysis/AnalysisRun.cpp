/*
 * Builds the run that the screen and the reports show from a TAnalysisState. When the measured
 * sample is not valid, AnalyseSample fills only the placeholder plots, the background and the
 * origins. Otherwise it prepares a working copy through PrepareWorkingCopy, lets AnalysePeaks
 * report each peak, and copies each peak's chosen result back into the measured sample.
 * AnalysePeaks picks a trapezoid, doublet or ROI result for each peak through PeakResultSource,
 * formats the report line with the helpers in the anonymous namespace, and sets the three plots
 * for the selected peak. BackgroundCompatibilityMessage is a separate check on a measured and
 * background pair.
 */
#include "analysis/AnalysisRun.h"

#include "analysis/BackgroundSubtraction.h"
#include "core/NumberFormat.h"

#include <QCoreApplication>

namespace {

// Formats through FormatFixed with the caller's decimal separator; p and d are passed on
// unchanged.
QString Fixed(double v, int p, int d, char sep) {
    return QString::fromStdString(FormatFixed(v, p, d, sep));
}

QString Int(std::int64_t v) {
    return QString::number(v);
}

// Red only when the peak has a positive limit and the activity exceeds it, so a limit of zero or
// below always gives blue. Example: with limit 50, activity 50.0 is blue and 50.1 is red.
TReportColour ResultColour(const TPeakEntry& peak, double activity) {
    return peak.Limit > 0 && activity > peak.Limit ? TReportColour::Red : TReportColour::Blue;
}

// "15 (5) %" with valid settings, "(5) %" without.
QString UncertaintyText(const TUncertaintySettings& u, double error, char sep,
                        std::optional<double>& total) {
    double t = 0;
    QString text;
    // The stated error is treated as an expanded value at coverage 1.96 and is divided back before
    // the total is computed, so an error of 9.8 passes 5.0. When GetTotalUncertainty returns
    // false, total is left as it was and only the bracketed part is written.
    if (GetTotalUncertainty(u, error / 1.96, t)) {
        total = t;
        text = Fixed(t, 3, 0, sep) + " (";
    } else {
        text = "(";
    }
    return text + Fixed(error, 3, 0, sep) + ") %";
}

TPlot MessagePlot(const QString& text) {
    TPlot p;
    p.Kind = TPlotKind::Message;
    p.Message = text;
    return p;
}

TPlot SpectrumPlot(TPlotSource source, int selected, bool logView) {
    TPlot p;
    p.Kind = TPlotKind::Spectrum;
    p.Source = source;
    p.Selected = selected;
    p.MarkerMode = 0;
    p.LogView = logView;
    return p;
}

TPlot BackgroundBox(const TSampleFile& background, int selected, bool logView) {
    if (IsTrue(background.Valid)) {
        return SpectrumPlot(TPlotSource::Background, selected, logView);
    }
    return MessagePlot(
        QCoreApplication::translate("TAnalysisRun", "No valid background sample assigned"));
}

// Builds the line for an unsuccessful ROI evaluation. Codes 2 to 5 state the activity as an upper
// bound ("< a") followed by the reason, and codes 4 and 5 also give the expected width, the found
// sigma and their ratio. Any other code, including 1 and 100, gives the out-of-spectrum text with
// no number.
QString RoiDiagnostic(const QString& head, const TRoiEvaluation& e, double activity, char sep) {
    const QString a1 = Fixed(activity, 18, 1, sep);
    const QString ratioPart = " Se: " + Fixed(e.ExpectedWidth, 4, 2, sep) +
                              " Sd: " + Fixed(e.SigmaFound, 4, 2, sep) +
                              " R: " + Fixed(e.SigmaFound / e.ExpectedWidth, 4, 2, sep);
    switch (e.Code) {
    case 2:
        return head + "< " + a1 +
               QCoreApplication::translate("TAnalysisRun", "Bq/kg - No maximum found!");
    case 3:
        return head + "< " + a1 +
               QCoreApplication::translate("TAnalysisRun", "Bq/kg - No inflection point found!");
    case 4:
        return head + "< " + a1 +
               QCoreApplication::translate("TAnalysisRun", "Bq/kg - Wrong Sigma:") + ratioPart;
    case 5:
        return head + "< " + a1 +
               QCoreApplication::translate("TAnalysisRun", "Bq/kg - Not significant:") + ratioPart;
    default: // 1 and 100
        return head + QCoreApplication::translate("TAnalysisRun", "ROI outside spectrum!");
    }
}

} // namespace

QString SampleDescription(const TSampleParameter& p, char sep) {
    return QCoreApplication::translate("TAnalysisRun", "Zel-Korda SN: ") + Int(p.SerialNumber) +
           QCoreApplication::translate("TAnalysisRun", "; Weight: ") + Fixed(p.Weight, 3, 2, sep) +
           QCoreApplication::translate("TAnalysisRun", " kg; Time: ") + Int(p.SampleInterval) +
           QCoreApplication::translate("TAnalysisRun", " s; Sample-ID: ") + Int(p.SampleID);
}

QStringList ShowOrigins(const TAnalysisState& state) {
    return {QCoreApplication::translate("TAnalysisRun", "Energy/Peak width calibration: ") +
                state.EWCalOrigin,
            QCoreApplication::translate("TAnalysisRun", "Efficiency calibration: ") +
                state.EfficiencyOrigin,
            QCoreApplication::translate("TAnalysisRun", "Peak list: ") + state.PeakListOrigin,
            QCoreApplication::translate("TAnalysisRun", "Background spectrum: ") +
                state.BackgroundOrigin};
}

TResultSource PeakResultSource(const TTrapezoidResultList& trapezoids,
                               const TDoubletResultList& doublets, int index) {
    // Guards the indexing of both solver arrays, which hold SolverEntries slots. When both exist
    // for the same index, a significant trapezoid outranks a solved doublet.
    if (index < 0 || index >= SolverEntries) {
        return TResultSource::Roi;
    }
    if (trapezoids.Valid && trapezoids.Result[index].Significant) {
        return TResultSource::Trapezoid;
    }
    if (doublets.Valid && doublets.Result[index].Solved) {
        return TResultSource::Doublet;
    }
    return TResultSource::Roi;
}

namespace {

// The peak part of the run on a working copy that is already prepared:
// `run.WorkingCopy` (background subtracted when `run.Subtracted`) and
// `background`, the background sample. Fills run.Peaks and run.Lines and,
// for the selected peak, the three plots; the ROI evaluations rewrite the
// copy's Results.
void AnalysePeaks(TAnalysisRun& run, const TSampleFile& background,
                  const TTrapezoidResultList& trapezoids, const TDoubletResultList& doublets,
                  const TAnalysisOptions& options, const TUncertaintySettings& uncertainties) {
    const char sep = options.DecimalSeparator;
    TSampleFile& copy = run.WorkingCopy;
    const int sel = options.Selected;
    // Only the usable peaks are reported, and each report's Index is the peak's position in the
    // working copy's list.
    const int peaks = UsablePeaks(copy.PeakList);

    for (int i = 0; i < peaks; ++i) {
        const TPeakEntry peak = copy.PeakList.Peak[i];
        const QString head = PeakNameToText(peak) + ", " + Int(peak.Energy) + "keV: ";
        TPeakReport report;
        report.Index = i;
        QString line;
        bool hasLine = true;
        report.Source = PeakResultSource(trapezoids, doublets, i);

        if (report.Source == TResultSource::Trapezoid) {
            const TTrapezoidResult& trapezoid = trapezoids.Result[i];
            report.Trapezoid = trapezoid;
            report.Result = trapezoid.AsResult();
            report.Colour = ResultColour(peak, trapezoid.Activity);
            const QString u =
                UncertaintyText(uncertainties, trapezoid.Error, sep, report.TotalUncertainty);
            line = head + QCoreApplication::translate("TAnalysisRun", "(Trapezoid) Area: ") +
                   Int(Round(trapezoid.Area)) +
                   QCoreApplication::translate("TAnalysisRun", " cts;  Activity: ") +
                   Fixed(trapezoid.Activity, 18, 1, sep) +
                   QCoreApplication::translate("TAnalysisRun", " Bq/kg;  Error: ") + u;
            if (i == sel) {
                run.RoiPlot.Kind = TPlotKind::Trapezoid;
                run.RoiPlot.Trapezoid = trapezoid;
            }
        } else if (report.Source == TResultSource::Doublet) {
            const TDoubletResult& doublet = doublets.Result[i];
            report.Doublet = doublet;
            report.Result = doublet.AsResult();
            QString activityText;
            QString uncertaintyText;
            // An error of -1 marks a doublet side without a positive uncertainty. Its activity,
            // which still comes from the solver's area (for instance the detection limit), is
            // shown as an upper bound in blue, with no error part and no total uncertainty.
            if (doublet.Error == -1) {
                report.Colour = TReportColour::Blue;
                activityText = QCoreApplication::translate("TAnalysisRun", "Activity: < ") +
                               Fixed(doublet.Activity, 18, 1, sep) +
                               QCoreApplication::translate("TAnalysisRun", " Bq/kg;  ");
            } else {
                report.Colour = ResultColour(peak, doublet.Activity);
                activityText = QCoreApplication::translate("TAnalysisRun", "Activity: ") +
                               Fixed(doublet.Activity, 18, 1, sep) +
                               QCoreApplication::translate("TAnalysisRun", " Bq/kg;  ");
                uncertaintyText =
                    QCoreApplication::translate("TAnalysisRun", "Error: ") +
                    UncertaintyText(uncertainties, doublet.Error, sep, report.TotalUncertainty);
            }
            line = head + QCoreApplication::translate("TAnalysisRun", "(Doublet) Area: ") +
                   Int(Round(doublet.Area)) +
                   QCoreApplication::translate("TAnalysisRun", " cts;  ") + activityText +
                   uncertaintyText;
            if (i == sel) {
                run.RoiPlot.Kind = TPlotKind::Doublet;
                run.RoiPlot.Doublet = doublet;
            }
        } else {
            // EvaluatePeak writes this peak's result into copy.Results, so r has to be read after
            // the call; reading it earlier would give the value the working copy came with.
            const TRoiEvaluation e = EvaluatePeak(copy, background.Sample, i, run.Subtracted);
            const TPeakResult r = copy.Results.Result[i];
            report.Code = e.Code;
            report.Roi = e;
            report.Result = r;
            // Code 0 is the only successful evaluation. Every other code gets a black diagnostic
            // that enters Lines only with DetailedResults; otherwise the report still goes into
            // Peaks but keeps Line empty.
            if (e.Code == 0) {
                report.Colour = ResultColour(peak, r.Activity);
                const QString u =
                    UncertaintyText(uncertainties, r.Error, sep, report.TotalUncertainty);
                line = head + "R: " + Fixed(e.SigmaFound / e.ExpectedWidth, 4, 2, sep) +
                       QCoreApplication::translate("TAnalysisRun", ";  Area: ") +
                       Int(Round(r.Area)) +
                       QCoreApplication::translate("TAnalysisRun", " cts;  Activity: ") +
                       Fixed(r.Activity, 18, 1, sep) +
                       QCoreApplication::translate("TAnalysisRun", " Bq/kg;  Error: ") + u;
            } else {
                report.Colour = TReportColour::Black;
                hasLine = options.DetailedResults;
                line = RoiDiagnostic(head, e, r.Activity, sep);
            }
            if (i == sel) {
                // Without an extracted ROI there is nothing to draw but the message.
                if (e.Code == 1 || !e.HasRoi) {
                    run.RoiPlot = MessagePlot(
                        QCoreApplication::translate("TAnalysisRun", "Invalid ROI definition"));
                } else {
                    // Only Kind and the ROI fields are set here; the rest of RoiPlot keeps the
                    // defaults of the freshly built run.
                    run.RoiPlot.Kind = TPlotKind::Roi;
                    run.RoiPlot.Roi = e;
                    run.RoiPlot.Peak = peak;
                }
            }
        }
        if (hasLine) {
            // The index is taken before the push, so it is the position the new line receives.
            report.Line = static_cast<int>(run.Lines.size());
            run.Lines.push_back({line, report.Colour});
        }
        run.Peaks.push_back(report);
        // The spectrum and background plots are set only here. When Selected is -1 or not below
        // the usable peak count, they stay at TPlotKind::Nothing, and RoiPlot stays empty as well.
        if (i == sel) {
            run.SpectrumPlot = SpectrumPlot(TPlotSource::WorkingCopy, sel, options.LogView);
            run.BackgroundPlot = BackgroundBox(background, sel, options.LogView);
        }
    }
}

} // namespace

TAnalysisRun AnalyseSample(TAnalysisState& state, const TAnalysisOptions& options,
                           const TUncertaintySettings& uncertainties) {
    TAnalysisRun run;
    run.Uncertainties = uncertainties;
    const char sep = options.DecimalSeparator;

    // Without a valid measured sample, SampleValid stays false and Description, Peaks and Lines
    // stay empty.
    if (!IsTrue(state.MeasuredSample.Valid)) {
        run.Background = state.BackgroundSample;
        run.RoiPlot = MessagePlot("");
        run.SpectrumPlot =
            MessagePlot(QCoreApplication::translate("TAnalysisRun", "Open or load sample"));
        run.BackgroundPlot = BackgroundBox(state.BackgroundSample, 0, options.LogView);
        run.Origins = ShowOrigins(state);
        return run;
    }

    run.SampleValid = true;
    run.Description = SampleDescription(state.MeasuredSample.Sample.Parameter, sep);
    // PrepareWorkingCopy reports through run.Subtracted whether the background was actually
    // subtracted, and AnalysePeaks passes that on to EvaluatePeak.
    run.WorkingCopy = PrepareWorkingCopy(state.MeasuredSample, state.BackgroundSample,
                                         options.BackgroundSubtraction, run.Subtracted);
    run.Background = state.BackgroundSample; // after the peak list was copied into it
    AnalysePeaks(run, state.BackgroundSample, state.TrapezoidResults, state.DoubletResults, options,
                 uncertainties);
    // Each report's Result is written back at its peak index, so the measured sample keeps
    // whichever source was chosen, not only the ROI value. Slots beyond the usable peaks are left
    // unchanged.
    for (const TPeakReport& report : run.Peaks) {
        state.MeasuredSample.Results.Result[report.Index] = report.Result;
    }
    run.Origins = ShowOrigins(state);
    return run;
}

// An invalid background never produces a message. The size message covers a different channel
// count or offset, and also a zero measuring time on either side. Calibration coefficients are
// compared exactly, so any difference in C0 to C3 counts as a mismatch.
QString BackgroundCompatibilityMessage(const TSampleFile& m, const TSampleFile& b) {
    if (!IsTrue(b.Valid)) {
        return {};
    }
    if (m.Sample.Spectrum.Size != b.Sample.Spectrum.Size ||
        m.Sample.Spectrum.Offset != b.Sample.Spectrum.Offset ||
        m.Sample.Parameter.SampleInterval == 0 || b.Sample.Parameter.SampleInterval == 0) {
        return QCoreApplication::translate(
            "TAnalysisRun",
            "Background spectrum size does not fit with sample, subtraction not possible");
    }
    const TEnergyCalibration& x = m.Calibration.ECal;
    const TEnergyCalibration& y = b.Calibration.ECal;
    if (x.C0 != y.C0 || x.C1 != y.C1 || x.C2 != y.C2 || x.C3 != y.C3) {
        return QCoreApplication::translate(
            "TAnalysisRun", "Energy calibration of sample and background does not fit!");
    }
    return {};
}
