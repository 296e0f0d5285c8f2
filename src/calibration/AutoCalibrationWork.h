// The steps of the automatic calibration and the working state they hand
// on, from the peak search through the line matching, the region fits and
// the energy and width fits to the result. AutoCalibrate (AutoCalibration.cpp)
// takes the steps in order; each file holds one subject:
//
//   AutoPeakSearch.cpp      the search filter and the Gaussian fit of a peak
//   AutoLineMatching.cpp    lines to peaks: predicted, by pattern, then closer
//   AutoRegionFit.cpp       each line's position in its region of neighbours
//   AutoEnergyWidthFit.cpp  the energy fit, the measured widths and their fit
//   AutoCalibrationTable.cpp  the refusal and the texts of the table
//
// Internal to the calibration.
#pragma once

#include "calibration/AutoCalibration.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace AutoCalibrationSteps {

constexpr double CsEnergy = 661.7;      // keV, where the resolution is stated
constexpr double FwhmPerSigma = 2.3548; // FWHM of a Gaussian in standard deviations

// Lines of the natural radionuclides, of Cs-137 and of the lead shield that
// stand beside the lines of the sets in a NaI spectrum (keV): a line's
// position is fitted together with those of them that fall into its peak's
// region, so that a neighbour does not pull it.
inline constexpr std::array<double, 35> NeighbourLines = {
    74.97,   84.94,   143.76,  185.72,  238.63,  242.00,  295.22,  300.09,  338.32,
    351.93,  463.00,  510.77,  583.19,  609.31,  661.66,  665.45,  727.33,  768.36,
    794.95,  860.56,  911.20,  934.06,  964.77,  968.97,  1120.29, 1238.11, 1377.67,
    1460.82, 1588.19, 1729.60, 1764.49, 1847.42, 2204.21, 2447.86, 2614.51};

// A number with `decimals` decimals and `separator`, as the notes show it.
QString Number(double value, int decimals, char separator);

// "Name 583.2 keV", the energy with `separator`.
QString LineLabel(const QString& name, double energy, char separator);
QString LineLabel(const TAutoLine& line, char separator);

// Counts as the search and the fits take them: not finite or below 0 as
// 0, above 1e15 as 1e15 (the sums of the filters keep their precision).
inline double Clean(double v) {
    return std::isfinite(v) && v > 0 ? std::min(v, 1e15) : 0.0;
}

// The variance a position of standard uncertainty u (channels) counts with
// in the fits through positions: u^2, at least that of a twentieth of a
// channel; its weight is the inverse.
inline double PositionVariance(double u) {
    return u * u + 0.0025;
}

inline double PositionWeight(double u) {
    return 1 / PositionVariance(u);
}

// The cubic c (constant first) and its slope at x.
inline double Evaluate(const std::array<double, 4>& c, double x) {
    return ((c[3] * x + c[2]) * x + c[1]) * x + c[0];
}

inline double Slope(const std::array<double, 4>& c, double x) {
    return (3 * c[3] * x + 2 * c[2]) * x + c[1];
}

inline std::array<double, 4> AsArray(const TEnergyCalibration& e) {
    return {e.C0, e.C1, e.C2, e.C3};
}

// --- Peak fit (AutoPeakSearch.cpp) ---------------------------------------------

// A Gaussian on a background fitted to the counts around a peak.
struct TPeakFit {
    bool Ok = false;
    double Position = 0; // entry
    double Width = 0;    // sigma, channels
};

// A Gaussian on a quadratic background (with `curved` false a straight
// one) fitted to `y` around entry x0 with the width s0, repeated over the
// window of the width it found until the width settles: a window from a
// search width that is too narrow leaves the wings to the background and
// the width short.
TPeakFit FitPeak(const std::vector<double>& y, double x0, double s0, bool curved = true);

// --- Matching (AutoLineMatching.cpp) -------------------------------------------

struct TAssignment {
    int Line = 0; // index into the sorted lines
    int Peak = 0; // index into the peaks
};

// The peak of each line (-1 for none) with the reason where there is none,
// and the significance the peaks found bring.
struct TAssignmentOutcome {
    std::vector<int> PeakOf;
    std::vector<QString> Notes;
    std::vector<char> Blended; // the line shares its peak with another of the set
    double Score = 0;
};

// --- Positions (AutoRegionFit.cpp) ---------------------------------------------

// The lines found, and those that share their peak with another line of
// the set, placed by the fits of their regions (see AutoRegionFit.cpp).
void PlaceInRegions(const std::vector<double>& counts, double offset,
                    const std::vector<char>& blended, std::vector<TAutoLine>& lines);

// --- Energy and widths (AutoEnergyWidthFit.cpp) --------------------------------

// A fit of the channel as a polynomial of the energy through some lines.
struct TEnergyFit {
    bool Ok = false;
    std::array<double, 4> Coefficients{};
    int Degree = 2;
    std::vector<double> Residuals; // keV, per line fitted
    bool Rising = false;           // the channel rises over the whole spectrum
};

// --- The working state ---------------------------------------------------------

struct TAutoCalibrationWork {
    char Separator = '.';
    int N = 0;                         // entries of the spectrum (at most MaxChannels)
    int InputOffset = 0;               // channel of entry 0, as the input gives it
    double Offset = 0;                 // the same as a number
    double End = 0;                    // the channel after the spectrum's last
    std::vector<double> Counts;        // cleaned
    std::vector<TReferenceLine> Lines; // by energy, each energy once
    std::optional<TEnergyCalibration> Current;
    TAutoCalibrationResult Result; // one line per entry of Lines

    // Matching: the peak of each line.
    TAssignmentOutcome Assignment;

    // Positions: whether a line's comes from a Gaussian fit, and the width
    // of a Gaussian on a straight background for the resolution.
    std::vector<char> Gaussian;
    std::vector<double> ResolutionWidth;

    // Energy: the lines in the fit and the fit.
    std::vector<int> Used;
    TEnergyFit EnergyFit;
    TEnergyCalibration Energy{}; // as stored

    // Widths: the lines measured, their channels, widths and weights, and
    // which of them follow the trend.
    std::vector<int> WidthLines;
    std::vector<double> WidthChannels;
    std::vector<double> Widths;
    std::vector<double> WidthWeights;
    std::vector<char> InTrend;
    std::optional<TPeakWidthCalibration> WCal;
};

// --- The steps, in the order AutoCalibrate takes them ---------------------------

// The cleaned counts, the lines by energy and one result line each.
TAutoCalibrationWork StartWork(const TAutoCalibrationInput& input);

// First assignment near the current calibration and by the pattern of the
// strongest peaks; the one that finds more wins.
void AssignLines(TAutoCalibrationWork& work);
// Closer assignments from the fit through every line found so far, until
// the lines found stay the same; the lines take their notes.
void AssignLinesCloser(TAutoCalibrationWork& work);

// Positions and widths of the assigned lines: a Gaussian on each peak, then
// the fits of their regions.
void PositionLines(TAutoCalibrationWork& work);

// The energy fit through the lines found, the worst line left out while it
// lies far off the others; false when no fit can be made.
bool FitEnergy(TAutoCalibrationWork& work);
// A fit that does not rise over the spectrum: without the one line that
// bends it back, else the straight line through the lines.
void LeaveOutBendingLine(TAutoCalibrationWork& work);
void StraightenFlatFit(TAutoCalibrationWork& work);
// The rising fit as the stored calibration, with the residuals and the RMS.
void TakeEnergyCalibration(TAutoCalibrationWork& work);

// The widths as the evaluation measures them at the calibrated channels.
void MeasureWidths(TAutoCalibrationWork& work);
// Which measured widths follow a smooth trend.
void FindWidthTrend(TAutoCalibrationWork& work);
// The width calibration through the widths of the trend; the lines left
// out take their notes. False when none can be fitted.
bool FitWidthCalibration(TAutoCalibrationWork& work);
// The fitted width at each line found, and the resolution at 661.7 keV.
void StateFittedWidths(TAutoCalibrationWork& work);
void StateResolution(TAutoCalibrationWork& work);

// The result refused for `why`: no coefficients, the message naming the
// lines found (AutoCalibrationTable.cpp).
TAutoCalibrationResult Refuse(TAutoCalibrationWork& work, const QString& why);

} // namespace AutoCalibrationSteps
