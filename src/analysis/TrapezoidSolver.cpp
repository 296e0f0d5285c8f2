/*
 * Measures a peak's net area with a sliding trapezoid and tests it against its decision threshold.
 * RunTrapezoidSolver passes each selected peak through FitTrapezoid, which places the peak region
 * and two baseline windows from the energy and width calibrations and keeps the shift with the
 * smallest Gaussian residual. It then calls NetAreaLimits, which turns the window sizes and
 * background into a threshold, a detection limit and an uncertainty. ChannelSum supplies every
 * window sum. Results are stored by peak index, matching the line order of TrapezoidSelectionLines
 * and the selection flags.
 */
#include "analysis/TrapezoidSolver.h"

#include "analysis/CalibrationFunctions.h"
#include "analysis/RoiEvaluation.h"
#include "core/NumberFormat.h"
#include "core/Single.h"

#include <cmath>
#include <limits>

namespace {

// One coverage factor serves the threshold, the detection limit and the uncertainty, so the Error
// written to the results is an expanded uncertainty.
constexpr double Coverage = 1.96;
// sqrt(2*pi) to four decimals, used to normalise the Gaussian in the fit to area N.
constexpr double SqrtTwoPi = 2.5066;

} // namespace

double ChannelSum(int first, int last, const TSpectrum& spectrum) {
    // Clamping to the usable channels means a window partly outside the spectrum adds only its
    // inside channels. When first ends above last, the loop does not run and the sum is 0.
    const int usable = UsableChannels(spectrum);
    if (first < 0) {
        first = 0;
    }
    if (last > usable - 1) {
        last = usable - 1;
    }
    double sum = 0;
    for (int ch = first; ch <= last; ++ch) {
        sum += spectrum.Channel[ch];
    }
    return sum;
}

void NetAreaLimits(int n, int nLeft, int nRight, double background, double area, double kThreshold,
                   double kLimit, double kUncertainty, double& threshold, double& detectionLimit,
                   double& uncertainty) {
    // m is the total width of the two background windows, formed in long double before the
    // addition.
    const long double m = static_cast<long double>(nLeft) + nRight;
    const long double N = n;
    if (n <= 0 || m <= 0) {
        threshold = detectionLimit = uncertainty = std::numeric_limits<double>::infinity();
        return;
    }
    const long double B = background < 0 ? 0.0L : background;
    const long double A = area < 0 ? 0.0L : area;
    const long double k1 = kThreshold, k2 = kLimit, k3 = kUncertainty;
    // Example: n = 10, m = 10, B = 100, k = 1.96 gives 1.9208 * (1 + sqrt(1 + 104.12 * 2)) =
    // 1.9208 * 15.466, about 29.7 counts, and an uncertainty of 1.96 * sqrt(100 + A).
    threshold = static_cast<double>((k1 * k1 * N / (2 * m)) *
                                    (1 + std::sqrt(1 + (4 * B * m / (k1 * k1 * N)) * (1 + m / N))));
    detectionLimit = static_cast<double>((k1 + k2) * std::sqrt(B * (1 + N / m)) +
                                         ((k1 + k2) * (k1 + k2) / 4) * (1 + m / N));
    uncertainty = static_cast<double>(k3 * std::sqrt(N * B / m + A));
}

bool FitTrapezoid(int energyKeV, const TEnergyCalibration& ecal, const TPeakWidthCalibration& wcal,
                  TTrapezoidGeometry& geometry, const TSpectrum& spectrum) {
    const int size = UsableChannels(spectrum);
    double c = 0, sigma = 0;
    if (EnergyToChannel(energyKeV, ecal, size, c) || PeakWidthAtChannel(wcal, size, sigma, c)) {
        return true;
    }
    // Example: sigma = 4 and c = 500 give w = 10, r = 4, s = 2, a peak region of 490..510, a left
    // window of 485..489 and a right window of 511..514.
    const int c0 = static_cast<int>(Round(c));
    const int w = static_cast<int>(Round(2.56 * sigma));
    const int r = static_cast<int>(Round(sigma));
    const int s = static_cast<int>(Round(0.5 * sigma));
    if (r < 1) {
        return true; // the right window would hold no channel
    }
    const int L = c0 - w, R = c0 + w;
    const int leftFirst = L - 1 - r, leftLast = L - 1;
    const int rightFirst = R + 1, rightLast = R + r;
    // Checked at the extreme shifts -s and +s, so every layout the loop tries reads only channels
    // inside the spectrum (483 >= 0 in the example).
    if (leftFirst - s < 0 || rightLast + s >= size) {
        return true;
    }

    double best = 0;
    for (int k = -s; k <= s; ++k) {
        const int lf = leftFirst + k, ll = leftLast + k;
        const int rf = rightFirst + k, rl = rightLast + k;
        const int pf = L + k, pl = R + k;
        // The left window holds r + 1 channels (L-1-r .. L-1) and the right one holds r (R+1 ..
        // R+r), hence the different divisors.
        const double meanL = ChannelSum(lf, ll, spectrum) / (r + 1);
        const double meanR = ChannelSum(rf, rl, spectrum) / r;
        // The mean difference is spread over the span from the left window's last channel to the
        // right window's last channel plus one: 514 - 489 + 1 = 26 in the example.
        const double slope = (meanR - meanL) / (rightLast - leftLast + 1);
        const int mid = ll - r / 2;
        const double intercept = meanL - mid * slope;

        // The baseline starts one slope above the left mean at the window's
        // first channel; the intercept is only stored.
        auto baseline = [&](int ch) { return ToSingle(meanL + (ch - lf + 1) * slope); };
        double B = 0;
        for (int ch = pf; ch <= pl; ++ch) {
            B += baseline(ch);
        }
        // Net area is the counts in the peak region minus the baseline summed over the same
        // channels. It can be negative, and NetAreaLimits then raises it to 0.
        const double N = ChannelSum(pf, pl, spectrum) - B;

        double Q = 0;
        const double centre = c0 + k;
        // The residual spans the whole layout, from the left window's first channel to the right
        // window's last. It compares a Gaussian of area N at the shifted centre with the
        // baseline-corrected counts, both formed as float.
        for (int ch = lf; ch <= rl; ++ch) {
            const double z = (ch - centre) / sigma;
            const float g = ToSingle(std::exp(-0.5 * z * z) * N / (SqrtTwoPi * sigma));
            const float d = spectrum.Channel[ch] - baseline(ch);
            const double diff = static_cast<double>(g) - d;
            Q += diff * diff;
        }
        // The first shift seeds best, so the <= test accepts it and the geometry is written at
        // least once. On equal residuals the later, more right-hand shift wins.
        if (k == -s) {
            best = Q;
        }
        if (Q <= best) {
            best = Q;
            geometry.CenterChannel = c0 + k;
            geometry.PeakFirst = pf;
            geometry.PeakLast = pl;
            geometry.LeftLast = ll;
            geometry.LeftFirst = lf;
            geometry.RightLast = rl;
            geometry.RightFirst = rf;
            geometry.Sigma = sigma;
            geometry.Slope = slope;
            geometry.Intercept = intercept;
            geometry.NetArea = N;
            // LimitArea equals NetArea here. It is the value RunTrapezoidSolver passes as the area
            // whose counting uncertainty is computed.
            geometry.LimitArea = N;
            geometry.BackgroundArea = B;
        }
    }
    return false;
}

void ClearTrapezoidResults(TTrapezoidResultList& results) {
    results.Size = 0;
    // All MaxPeaks entries are reset, whatever Size was before.
    for (int i = 0; i < MaxPeaks; ++i) {
        results.Result[i].Significant = false;
        results.Result[i].Activity = 0;
        results.Result[i].Error = -1.0f;
        results.Result[i].Area = 0;
    }
}

QStringList TrapezoidSelectionLines(const TPeakList& peakList) {
    QStringList lines;
    // One line per usable peak in list order, so a line's index is the peak index used to read the
    // selection array.
    for (int i = 0; i < UsablePeaks(peakList); ++i) {
        const TPeakEntry peak = peakList.Peak[i];
        lines << PeakNameToText(peak) + "(" + QString::number(peak.Energy) + "keV)";
    }
    return lines;
}

TTrapezoidResultList RunTrapezoidSolver(const TSampleFile& sample, const TBoolArray& selection) {
    // Value-initialised so untreated peaks keep a zeroed geometry. ClearTrapezoidResults then sets
    // Error to -1.
    TTrapezoidResultList results{};
    ClearTrapezoidResults(results);
    const int peaks = UsablePeaks(sample.PeakList);
    results.Size = peaks;

    const TSpectrum& spectrum = sample.Sample.Spectrum;
    const TEnergyCalibration ecal = sample.Calibration.ECal;
    const TPeakWidthCalibration wcal = sample.Calibration.WCal;
    const TEfficiencyCalibration rcal = sample.Calibration.RCal;
    const std::int64_t time = sample.Sample.Parameter.SampleInterval;
    const double weight = sample.Sample.Parameter.Weight;
    for (int i = 0; i < peaks; ++i) {
        if (!selection[i]) {
            continue;
        }
        const TPeakEntry peak = sample.PeakList.Peak[i];
        TTrapezoidResult& entry = results.Result[i];
        TTrapezoidGeometry geometry{};
        if (FitTrapezoid(peak.Energy, ecal, wcal, geometry, spectrum)) {
            continue; // nothing placed: the entry stays cleared
        }
        entry.Geometry = geometry;
        double threshold = 0, detectionLimit = 0, uncertainty = 0;
        // Region and window widths in channels: 21, 5 and 4 for the example layout above.
        NetAreaLimits(geometry.PeakLast - geometry.PeakFirst + 1,
                      geometry.LeftLast - geometry.LeftFirst + 1,
                      geometry.RightLast - geometry.RightFirst + 1, geometry.BackgroundArea,
                      geometry.LimitArea, Coverage, Coverage, Coverage, threshold, detectionLimit,
                      uncertainty);
        double activity = 0;
        // Threshold is positive whenever the layout has channels, so an Area above it is positive
        // and can divide the uncertainty. Error is the expanded uncertainty in percent of the
        // area.
        if (geometry.NetArea > threshold) {
            entry.Significant = true;
            entry.Area = ToSingle(geometry.NetArea);
            entry.Error = ToSingle(100 * uncertainty / entry.Area);
            // ActivityOfCounts returns true when the activity cannot be computed, and the value is
            // then forced to 0.
            if (ActivityOfCounts(peak, time, rcal, Round(entry.Area), weight, activity)) {
                activity = 0;
            }
        } else {
            // Below the threshold, the activity of the detection limit is stored with Error -1 and
            // Area 0, marking it as an upper limit.
            if (ActivityOfCounts(peak, time, rcal, Round(detectionLimit), weight, activity)) {
                activity = 0;
            }
            entry.Error = -1.0f;
            entry.Area = 0;
        }
        entry.Activity = ToSingle(activity);
    }
    // Set even when no peak was selected or none could be placed.
    results.Valid = true;
    return results;
}
