// The spectrum view of the automatic calibration: the counts on an energy
// axis and the reference lines marked where they were found.
#pragma once

#include "calibration/AutoCalibration.h"

#include <QPainter>
#include <QRect>

#include <vector>

// White box with a grey frame. With a successful result the x axis is the
// energy (0 to the energy of the last channel, ticks every 500 keV, labelled
// in keV), otherwise the channel; the y axis the log10 of the counts, scaled
// to the largest. Each found line gets a vertical line at its channel with
// its name: green when it entered both fits, blue when only the energy fit,
// red when it was left out. Nothing is read outside `counts`; an empty
// spectrum draws the box only.
void DrawAutoCalibrationSpectrum(const std::vector<double>& counts, int offset,
                                 const TAutoCalibrationResult& result, QPainter& canvas,
                                 const QRect& rect);
