/*
 * Draws one TPlot of an analysis run by dispatching on its Kind. Spectrum plots read the
 * background or the working copy, as chosen by Source. The ROI plot draws only data stored in the
 * plot. Trapezoid and doublet plots read the working copy's sample spectrum.
 */
#include "plots/DrawRunPlot.h"

#include "plots/Plots.h"

#include <QCoreApplication>

void DrawRunPlot(const TAnalysisRun& run, const TPlot& plot, QPainter& painter, const QRect& rect,
                 const TSpectrumView& view) {
    // Only the ROI, trapezoid and doublet plots use this; the spectrum plot receives `view` and
    // handles its own axes.
    const auto nameAxes = [&] {
        if (view.Axes) {
            DrawAxisNames(painter, rect, QCoreApplication::translate("Plots", "channel"),
                          QCoreApplication::translate("Plots", "counts"));
        }
    };
    switch (plot.Kind) {
    // Nothing is drawn, so the box keeps whatever the painter held before.
    case TPlotKind::Nothing:
        break;
    case TPlotKind::Message:
        DrawMessagePlot(painter, rect, plot.Message);
        break;
    case TPlotKind::Spectrum:
        // The spectrum plot receives the whole TSpectrumView, not just a flag, so its visible
        // range and axes follow `view`.
        DrawSpectrumPlot(plot.Source == TPlotSource::Background ? run.Background : run.WorkingCopy,
                         plot.Selected, plot.MarkerMode, plot.LogView, rect, painter, view);
        break;
    case TPlotKind::Roi:
        DrawRoiPlot(plot.Roi.Extract, plot.Roi.Smoothed, plot.Roi.SecondDerivative, rect, painter,
                    plot.Roi.SigmaFound, plot.Roi.ExpectedWidth, plot.Roi.CentreOffset, plot.Peak,
                    plot.Roi.Count);
        nameAxes();
        break;
    case TPlotKind::Trapezoid:
        DrawTrapezoidPlot(run.WorkingCopy.Sample.Spectrum, plot.Trapezoid, painter, rect);
        nameAxes();
        break;
    case TPlotKind::Doublet:
        DrawDoubletPlot(run.WorkingCopy.Sample.Spectrum, plot.Doublet, painter, rect);
        nameAxes();
        break;
    }
}
