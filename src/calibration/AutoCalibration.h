// The automatic energy and peak-width calibration: finds the peaks of known
// lines in a NaI spectrum, fits the energy calibration (channel as a
// polynomial of the energy) through them and the peak-width calibration
// (calibration type 0) to the widths as the ROI evaluation measures them.
//
// It stands beside the calibration tool and changes nothing by itself: the
// result carries the new coefficients, and a workstation operation gives
// them to the measured sample.
//
// Texts in the result (the notes on each line, the refusal) are translated
// in the context "TAutoCalibrationForm", so the window, zkcli and the tests
// read the same texts.
#pragma once

#include "core/sample_types.h"
#include "library/NuclideLibrary.h"

#include <QString>

#include <optional>
#include <vector>

// One line the calibration looks for.
struct TReferenceLine {
    QString Name;
    double Energy = 0; // keV
};

// The line sets the calibration offers.
enum class TLineSet { Natural, Sources, PeakList, File };

// Natural radionuclides of soil and building material: Pb-212 238.6,
// Pb-214 351.9, Tl-208 583.2, Bi-214 609.3, Ac-228 911.2, Bi-214 1120.3,
// K-40 1460.8, Bi-214 1764.5 and Tl-208 2614.5 keV.
std::vector<TReferenceLine> NaturalReferenceLines();
// Check sources with the potassium of the room: Am-241 59.5, Cs-137 661.7,
// Co-60 1173.2 and 1332.5, K-40 1460.8 keV.
std::vector<TReferenceLine> SourceReferenceLines();
// The usable lines of a peak list, energies as listed (whole keV).
std::vector<TReferenceLine> PeakListReferenceLines(const TPeakList& list);
// The entries of a nuclide library, each energy once (the first name wins).
std::vector<TReferenceLine> LibraryReferenceLines(const TNuclideList& library);

// A peak of the search: its position (entry of the spectrum, fractional),
// its width (one standard deviation, channels) and its significance (net
// counts of the search filter over their standard deviation).
struct TSearchPeak {
    double Position = 0;
    double Width = 0;
    double Significance = 0;
};

// Peak search suited to NaI spectra on a steep continuum: a zero-sum
// second-difference filter (a centre box of about one FWHM between two
// flanks of half its weight) at widths that grow as the square root of the
// channel, over a range of resolutions and gains; a peak is a local maximum
// of the best significance of at least `minSignificance`. Counts that are
// not finite or below 0 count as 0. Returns the peaks by position; any
// spectrum, also an empty one, gives a result.
std::vector<TSearchPeak> SearchPeaks(const std::vector<double>& counts,
                                     double minSignificance = 4.0);

struct TAutoCalibrationInput {
    std::vector<double> Counts; // entry i holds channel Offset + i
    int Offset = 0;
    // The energy calibration the sample has, when it is usable (rises over
    // the lines' energies and puts three of them inside the spectrum).
    std::optional<TEnergyCalibration> Current;
    std::vector<TReferenceLine> Lines;
    char DecimalSeparator = '.'; // of the numbers in the notes
};

// The input for a sample: its spectrum (at most 4096 channels), its energy
// calibration when that is usable for `lines`.
TAutoCalibrationInput AutoCalibrationInputOf(const TSampleFile& sample,
                                             std::vector<TReferenceLine> lines,
                                             char decimalSeparator = '.');

// What became of one reference line.
struct TAutoLine {
    QString Name;
    double Energy = 0;      // keV
    bool Found = false;     // a peak was assigned to the line
    double Channel = 0;     // found position (channel number), when found; channel j covers
                            // [j, j + 1) as in the evaluation
    double Uncertainty = 0; // of Channel, one standard deviation (counting statistics and
                            // a neighbour too close to be told apart)
    double Residual = 0;    // keV, fitted energy minus line energy; when used for the energy
    double Measured = 0;    // width as the evaluation measures it (channels); 0 when not
    double Fitted = 0;      // width of the fitted calibration there (channels); 0 when none
    double TrueWidth = 0;   // sigma of the Gaussian fitted to the peak (channels)
    bool UsedForEnergy = false;
    bool UsedForWidth = false;
    QString Note; // why the line was not found or left out; empty when used
};

struct TAutoCalibrationResult {
    bool Ok = false;
    QString Message; // the refusal, naming the lines found; empty on success
    std::vector<TAutoLine> Lines;
    std::vector<TSearchPeak> Peaks;
    bool MatchedByPattern = false; // no usable calibration: matched by the peaks' pattern
    TEnergyCalibration ECal{};
    TPeakWidthCalibration WCal{};
    int EnergyDegree = 0;   // 2 or 3; 1 when no curved fit rises over the spectrum
    double RmsKeV = 0;      // of the energy residuals
    double Resolution = 0;  // FWHM at 661.7 keV in percent of the energy
    int LinesFound() const; // lines with a peak
};

// Runs the search, the matching and both fits. Never throws; a refusal
// (fewer than three lines found, an energy calibration that does not rise
// over the whole spectrum, widths that cannot be fitted) gives Ok false with
// the message, the lines as far as they got and no coefficients.
TAutoCalibrationResult AutoCalibrate(const TAutoCalibrationInput& input);

// The table the window and zkcli show, translated: the header ("Line",
// "Energy (keV)", "Channel", "Residual (keV)", "Width measured",
// "Width fitted", "Used") and one row per line (numbers with `separator`,
// the channel with its uncertainty as "303.60 ± 4.12", empty cells where a
// line has no value).
QStringList AutoCalibrationHeader();
std::vector<QStringList> AutoCalibrationRows(const TAutoCalibrationResult& result, char separator);
// The coefficients, the RMS and the resolution, one text line each.
QStringList AutoCalibrationSummary(const TAutoCalibrationResult& result, char separator);

// True when the sample's energy calibration can place lines: finite
// coefficients, the channel rising from 50 to 3000 keV and some of that
// range inside the spectrum. "Import" offers the automatic calibration for
// a spectrum without one.
bool HasUsableEnergyCalibration(const TSampleFile& sample);

// The automatic calibration as the main window's command sees it.
class TAutoCalibrator {
public:
    virtual ~TAutoCalibrator() = default;
    // Shows the window modally on the sample's spectrum. The result the user
    // accepted (Ok), std::nullopt when the window was closed otherwise.
    virtual std::optional<TAutoCalibrationResult>
    CalibrateAutomatically(const TSampleFile& sample) = 0;
};
