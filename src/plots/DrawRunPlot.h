// Draws one plot box of an analysis run with the plot functions.
#pragma once

#include "analysis/AnalysisRun.h"
#include "plots/Plots.h"

#include <QRect>

class QPainter;

// `view` is the part of the spectrum that a spectrum plot shows; with
// view.Axes the spectrum plot draws its axes and the ROI, trapezoid and
// doublet plots name theirs.
void DrawRunPlot(const TAnalysisRun& run, const TPlot& plot, QPainter& painter, const QRect& rect,
                 const TSpectrumView& view = TSpectrumView{});
