// The doublet solver: splits the joint net area of two overlapping lines.
//
// Pairs of peak-list lines whose +-2 sigma ranges overlap are found, the joint
// net area of each pair above a straight baseline is measured, and it is split
// between the two lines by fitting the sum of two Gaussians of calibrated
// positions and widths in steps of 1 %. The baseline windows lie between 3 and
// 4 standard deviations outside the pair, and the layout is slid by up to
// half a standard deviation of the first line.
#pragma once

#include "core/sample_types.h"

#include <QStringList>

#include <cstdint>

// Two peak-list lines as they stand in the list.
struct TDoubletPair {
    TPeakEntry PeakA{};
    TPeakEntry PeakB{};
};

// At most 16 * 15 / 2 = 120 pairs can arise from one list.
struct TDoubletList {
    std::int32_t Size = 0;
    TDoubletPair Doublets[256]{};
};

// Finds the overlapping pairs of `peakList` (lines whose channel or width is
// outside a spectrum of `channels` channels take part in none). Pair (i, j)
// is listed when an edge of j's +-2 sigma range lies strictly inside i's, and
// is not listed again the other way round.
void FindDoublets(const TPeakList& peakList, const TEnergyCalibration& ecal,
                  const TPeakWidthCalibration& wcal, int channels, TDoubletList& pairs);

// Indices of the two lines in `peakList` (same 16 name bytes and energy; the
// last match wins), -1 when absent. Returns true when either was found.
bool LocateDoubletPeaks(const TPeakEntry& first, const TPeakEntry& second,
                        const TPeakList& peakList, int& firstIndex, int& secondIndex);

// Solves the pair of lines at `energyA` and `energyB` keV in `spectrum` and
// writes `solution`. Returns true, writing nothing, when the pair is refused:
// a channel or width outside the spectrum; a background window that would
// reach outside the spectrum at some shift or hold no channel (widths below
// about one channel); or rounded peaks that no longer overlap.
bool SolveDoublet(int energyA, int energyB, const TEnergyCalibration& ecal,
                  const TPeakWidthCalibration& wcal, const TSpectrum& spectrum,
                  TDoubletSolution& solution);

// Splits the joint net area of `corrected` over first..last between a lower
// and an upper Gaussian (centres in channels, widths in channels) in 1 %
// steps, the upper share from 0 to 99 %. Returns the residual of the best
// split. When the joint area is not positive both areas are 0 and the
// residual is that of the empty model (the sum of squares of `corrected`).
double SplitDoubletArea(int centreLower, int centreUpper, int first, int last,
                        const TSpectrum& corrected, double sigmaLower, double sigmaUpper,
                        double& areaLower, double& areaUpper);

// Uncertainties of the two shares of a joint area with absolute uncertainty
// u, at coverage factor k.
void SplitUncertainties(double areaA, double areaB, double u, double k, double& uncertaintyA,
                        double& uncertaintyB);

// Size 0 and entries 0..15 not solved, Activity 0, Error -1, Area 0.
// Valid is left as it is.
void ClearDoubletResults(TDoubletResultList& results);

// What one run of the solver found: the pairs, the lines the solver window
// lists, the results and the messages to show. The session decides whether
// the results are kept (the window's answer); the run itself changes nothing.
struct TDoubletSolverResult {
    TDoubletList Pairs;      // every pair found, in list order
    QStringList PairLines;   // one line per pair whose two lines are in the peak list
    QStringList ResultLines; // two lines per solved pair
    // Size is the sample's result count; Valid when at least one pair was
    // found. Entries of peaks in no solved pair are cleared.
    TDoubletResultList Results{};
    QStringList Messages; // "No doublets identified" when no pair was found
    TSampleFile Sample{}; // the analysed sample, for the window's plot
};

// Runs the solver on a working copy of a sample. When an activity cannot be
// computed (time, efficiency, probability or weight not positive) it is
// stored as 0.
TDoubletSolverResult RunDoubletSolver(const TSampleFile& sample);

// What the window's plot shows for the pair list line `line`.
struct TDoubletPlotChoice {
    enum TKind { Nothing, Message, Plot } Kind = Nothing;
    int Entry = -1; // the result entry to draw for Plot
};
TDoubletPlotChoice ChooseDoubletPlot(const TDoubletList& pairs, int line, const TPeakList& peakList,
                                     const TDoubletResultList& results);
