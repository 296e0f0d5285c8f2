/*
 * Finds pairs of peak-list lines whose ±2 sigma windows overlap and splits their shared counts
 * into two Gaussian areas. RunDoubletSolver drives the process: FindDoublets lists the pairs,
 * LocateDoubletPeaks maps each pair back to peak-list indices, and SolveDoublet fits a straight
 * background and an area split over a few channel shifts through SplitDoubletArea and
 * SplitUncertainties. The resulting activities go into a TDoubletResultList indexed like the peak
 * list. ChooseDoubletPlot later reads that list together with the pair list to decide what a
 * selected pair line shows. Like the calibration helpers it calls, SolveDoublet returns true when
 * it refuses.
 */
#include "analysis/DoubletSolver.h"

#include "analysis/CalibrationFunctions.h"
#include "analysis/RoiEvaluation.h"
#include "analysis/TrapezoidSolver.h"
#include "core/NumberFormat.h"
#include "core/Single.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <QCoreApplication>

namespace {

constexpr double Coverage = 1.96;
// Square root of two pi, rounded; it turns an area and a sigma into a Gaussian peak height.
constexpr double SqrtTwoPi = 2.5066;

// Channel and width of a line, or false when either is outside the spectrum.
bool LinePosition(int energy, const TEnergyCalibration& ecal, const TPeakWidthCalibration& wcal,
                  int channels, double& channel, double& sigma) {
    // Both helpers return true on failure, hence the negations. The width is looked up only when
    // the channel was found, and at that channel.
    return !EnergyToChannel(energy, ecal, channels, channel) &&
           !PeakWidthAtChannel(wcal, channels, sigma, channel);
}

int RoundToInt(double x) {
    return static_cast<int>(Round(x));
}

QString LineHead(const TPeakEntry& peak) {
    return PeakNameToText(peak) + " (" + QString::number(peak.Energy) + "keV)";
}

} // namespace

void FindDoublets(const TPeakList& peakList, const TEnergyCalibration& ecal,
                  const TPeakWidthCalibration& wcal, int channels, TDoubletList& pairs) {
    pairs.Size = 0;
    const int peaks = UsablePeaks(peakList);
    for (int i = 0; i < peaks; ++i) {
        const TPeakEntry a = peakList.Peak[i];
        double ci = 0, si = 0;
        if (!LinePosition(a.Energy, ecal, wcal, channels, ci, si)) {
            continue;
        }
        // Each placed line gets a window of ±2 sigma. Another line pairs with it when either edge
        // of that line's own window lies strictly inside. Example: channel 100 with sigma 3 gives
        // 94 to 106, and a line at 105 with sigma 2 has its lower edge, 101, inside.
        const double loI = ci - 2 * si, hiI = ci + 2 * si;
        for (int j = 0; j < peaks; ++j) {
            const TPeakEntry b = peakList.Peak[j];
            double cj = 0, sj = 0;
            if (j == i || !LinePosition(b.Energy, ecal, wcal, channels, cj, sj)) {
                continue;
            }
            const double loJ = cj - 2 * sj, hiJ = cj + 2 * sj;
            if (!((loI < loJ && loJ < hiI) || (loI < hiJ && hiJ < hiI))) {
                continue;
            }
            // A pair already stored in the reverse order, compared by energies only, is skipped,
            // so each pair is kept once in the order first met. The list stops growing at 256
            // pairs.
            bool listed = false;
            for (int p = 0; p < pairs.Size && !listed; ++p) {
                listed = pairs.Doublets[p].PeakA.Energy == b.Energy &&
                         pairs.Doublets[p].PeakB.Energy == a.Energy;
            }
            if (!listed && pairs.Size < 256) {
                pairs.Doublets[pairs.Size].PeakA = a;
                pairs.Doublets[pairs.Size].PeakB = b;
                ++pairs.Size;
            }
        }
    }
}

bool LocateDoubletPeaks(const TPeakEntry& first, const TPeakEntry& second,
                        const TPeakList& peakList, int& firstIndex, int& secondIndex) {
    // Scans every usable peak and keeps the last match of name bytes and energy for each side. The
    // result is true when either side is found, so callers check both indices themselves.
    firstIndex = secondIndex = -1;
    for (int k = 0; k < UsablePeaks(peakList); ++k) {
        const TPeakEntry p = peakList.Peak[k];
        if (std::memcmp(p.Name, first.Name, sizeof(p.Name)) == 0 && p.Energy == first.Energy) {
            firstIndex = k;
        }
        if (std::memcmp(p.Name, second.Name, sizeof(p.Name)) == 0 && p.Energy == second.Energy) {
            secondIndex = k;
        }
    }
    return firstIndex >= 0 || secondIndex >= 0;
}

double SplitDoubletArea(int centreLower, int centreUpper, int first, int last,
                        const TSpectrum& corrected, double sigmaLower, double sigmaUpper,
                        double& areaLower, double& areaUpper) {
    // Fits two Gaussians with fixed centres and widths to the corrected channels by trying 100
    // divisions of their sum, and returns the smallest residual sum of squares. The range is first
    // clamped to the usable channels.
    const int usable = UsableChannels(corrected);
    if (first < 0) {
        first = 0;
    }
    if (last > usable - 1) {
        last = usable - 1;
    }
    const double total = ChannelSum(first, last, corrected);
    // With no positive net counts there is nothing to split, so both areas are zero and the
    // residual is that of a zero model.
    if (total <= 0) {
        areaLower = areaUpper = 0;
        double q = 0;
        for (int ch = first; ch <= last; ++ch) {
            const double d = corrected.Channel[ch];
            q += d * d;
        }
        return q;
    }
    // The two peak shapes do not depend on the split: evaluate them once.
    const int count = last - first + 1;
    std::vector<double> shapeLower(static_cast<std::size_t>(count));
    std::vector<double> shapeUpper(static_cast<std::size_t>(count));
    for (int ch = first; ch <= last; ++ch) {
        const double zL = (ch - centreLower) / sigmaLower;
        const double zU = (ch - centreUpper) / sigmaUpper;
        shapeLower[static_cast<std::size_t>(ch - first)] = std::exp(-0.5 * zL * zL);
        shapeUpper[static_cast<std::size_t>(ch - first)] = std::exp(-0.5 * zU * zU);
    }
    double best = 0;
    int bestJ = 0;
    // Step j gives j percent of the total to the upper peak, from 0 to 99, so an all-upper split
    // is never tried, and ties keep the earlier step. Example: total 1000 with bestJ 30 gives 700
    // to the lower and 300 to the upper peak.
    for (int j = 0; j < 100; ++j) {
        const double aL = (1 - j / 100.0) * total;
        const double aU = j * total / 100;
        double q = 0;
        for (int ch = first; ch <= last; ++ch) {
            const std::size_t i = static_cast<std::size_t>(ch - first);
            // Each Gaussian is scaled so that it holds its area. The model is rounded to single
            // precision through ToSingle before the difference is taken.
            const float m = ToSingle(shapeLower[i] * aL / (SqrtTwoPi * sigmaLower) +
                                     shapeUpper[i] * aU / (SqrtTwoPi * sigmaUpper));
            const double diff = static_cast<double>(m) - corrected.Channel[ch];
            q += diff * diff;
        }
        if (j == 0 || q < best) {
            best = q;
            bestJ = j;
        }
    }
    areaLower = (1 - bestJ / 100.0) * total;
    areaUpper = bestJ * total / 100;
    return best;
}

void SplitUncertainties(double areaA, double areaB, double u, double k, double& uncertaintyA,
                        double& uncertaintyB) {
    // With both areas positive, each side combines the shared relative term u/S with a split term
    // that reduces to q·b/S for A and q·a/S for B. Example: a 300, b 100, u 20 and k 1.96 give S
    // 400, q about 0.1155, ra about 0.0289 and uncertaintyA about 34. When only one area is
    // positive, that side gets k·u and the other gets 0.
    const double a = areaA, b = areaB;
    if (a > 0 && b > 0) {
        const double S = a + b;
        const double q = std::sqrt(1 / a + 1 / b);
        const double ra = q * (b / a) / (1 + b / a);
        const double rb = q * (a / b) / (1 + a / b);
        uncertaintyA = k * a * std::sqrt((u / S) * (u / S) + ra * ra);
        uncertaintyB = k * b * std::sqrt((u / S) * (u / S) + rb * rb);
        return;
    }
    uncertaintyA = a > 0 ? k * u : 0;
    uncertaintyB = b > 0 ? k * u : 0;
}

bool SolveDoublet(int energyA, int energyB, const TEnergyCalibration& ecal,
                  const TPeakWidthCalibration& wcal, const TSpectrum& spectrum,
                  TDoubletSolution& solution) {
    // Returns true and leaves solution unchanged when a line has no position, when the background
    // windows cannot be placed, or when the two ±2 sigma windows do not overlap. Otherwise it
    // writes solution and returns false.
    const int size = UsableChannels(spectrum);
    double c1 = 0, s1 = 0, c2 = 0, s2 = 0;
    if (!LinePosition(energyA, ecal, wcal, size, c1, s1) ||
        !LinePosition(energyB, ecal, wcal, size, c2, s2)) {
        return true;
    }
    // Both centres shift together by k from -h to h channels, where h is half of A's sigma,
    // rounded. Sigma 4 gives h 2 and five shifts.
    const int h = RoundToInt(0.5 * s1);
    const bool aIsLower = c1 < c2;
    const int pL = RoundToInt(aIsLower ? c1 : c2), pU = RoundToInt(aIsLower ? c2 : c1);
    const double sL = aIsLower ? s1 : s2, sU = aIsLower ? s2 : s1;
    // The background windows lie from 3 to 4 sigma outside each peak. Sigma 4 gives 12 and 16, so
    // the left window covers cL-16 to cL-13, four channels.
    const int in3L = RoundToInt(3 * sL), out4L = RoundToInt(4 * sL);
    const int in3U = RoundToInt(3 * sU), out4U = RoundToInt(4 * sU);
    // The background windows reach 4 sigma out: refuse a pair whose windows
    // would leave the spectrum at some shift, or that would hold no channel.
    if (out4L <= in3L || out4U <= in3U || pL - out4L - h < 0 || pU + out4U + h >= size) {
        return true;
    }
    // Pairs whose ±2 sigma windows leave a gap between them are refused here.
    if (pU - 2 * sU > pL + 2 * sL) {
        return true;
    }

    // Working on a copy keeps solution untouched until the final assignment.
    TDoubletSolution result = solution;
    TSpectrum corrected{};
    corrected.Size = spectrum.Size;
    double best = 0;
    for (int k = -h; k <= h; ++k) {
        const int cL = pL + k, cU = pU + k;
        const int leftFirst = cL - out4L, leftLast = cL - in3L - 1;
        const int rightFirst = cU + in3U + 1, rightLast = cU + out4U;
        // The net region is every channel between the two background windows, from 3 sigma below
        // the lower centre to 3 sigma above the upper one.
        const int first = leftLast + 1, last = rightFirst - 1;
        const int n = last - first + 1;
        const int nLeft = leftLast - leftFirst + 1, nRight = rightLast - rightFirst + 1;

        const double meanL = ChannelSum(leftFirst, leftLast, spectrum) / nLeft;
        const double meanR = ChannelSum(rightFirst, rightLast, spectrum) / nRight;
        const double slope = (meanR - meanL) / (rightFirst - leftLast + 1);
        const double intercept = meanL - first * slope;

        // corrected is cleared at every shift, so that channels outside this shift's region do not
        // keep values from an earlier shift.
        std::memset(corrected.Channel, 0, sizeof(corrected.Channel));
        double bsum = 0;
        for (int ch = first; ch <= last; ++ch) {
            // The background at a region channel is meanL plus slope times the channel's distance
            // from leftLast.
            const double b = meanL + (ch - first + 1) * slope;
            bsum += b;
            corrected.Channel[ch] = ToSingle(spectrum.Channel[ch] - b);
        }
        const double gross = ChannelSum(first, last, spectrum);

        double areaLower = 0, areaUpper = 0;
        const double q =
            SplitDoubletArea(cL, cU, first, last, corrected, sL, sU, areaLower, areaUpper);
        const double areaA = aIsLower ? areaLower : areaUpper;
        const double areaB = aIsLower ? areaUpper : areaLower;
        // The first shift sets the reference residual, and any later shift whose split fits worse
        // is skipped entirely.
        if (k == -h) {
            best = q;
        }
        if (q > best) {
            continue;
        }
        const double net = gross - bsum;
        double threshold = 0, detectionLimit = 0, u = 0;
        // NetAreaLimits supplies the decision threshold, the detection limit and the net-area
        // uncertainty u for this region, both coverages at 1.96.
        NetAreaLimits(n, nRight, nLeft, bsum, gross, Coverage, Coverage, 1.0, threshold,
                      detectionLimit, u);
        // Above the threshold, the split areas are kept at the shifted centres and this residual
        // becomes the reference. Otherwise both areas become the detection limit, both
        // uncertainties become -1 and the centres are unshifted, while the reference stays as it
        // was.
        if (net > threshold) {
            best = q;
            SplitUncertainties(areaA, areaB, u, Coverage, result.UncertaintyA, result.UncertaintyB);
            result.AreaA = areaA;
            result.AreaB = areaB;
            result.CenterA = RoundToInt(c1) + k;
            result.CenterB = RoundToInt(c2) + k;
        } else {
            result.UncertaintyA = result.UncertaintyB = -1.0;
            result.AreaA = result.AreaB = detectionLimit;
            result.CenterA = RoundToInt(c1);
            result.CenterB = RoundToInt(c2);
        }
        // These fields are written for every shift that was not skipped, so the returned solution
        // describes the last such shift, whichever branch it took.
        result.Slope = slope;
        result.Intercept = intercept;
        result.SigmaA = s1;
        result.SigmaB = s2;
    }
    solution = result;
    return false;
}

void ClearDoubletResults(TDoubletResultList& results) {
    results.Size = 0;
    // Resets all MaxPeaks slots, not only Size of them. An Error of -1 is later read as having no
    // uncertainty.
    for (int i = 0; i < MaxPeaks; ++i) {
        results.Result[i].Solved = false;
        results.Result[i].Activity = 0;
        results.Result[i].Error = -1.0f;
        results.Result[i].Area = 0;
    }
}

TDoubletSolverResult RunDoubletSolver(const TSampleFile& sample) {
    TDoubletSolverResult solved;
    solved.Sample = sample;
    TDoubletResultList& results = solved.Results;
    ClearDoubletResults(results);
    // The list is indexed like the peak list, so it takes the results' size and is filled by peak
    // index, not by pair.
    results.Size = sample.Results.Size;

    const TSpectrum& spectrum = sample.Sample.Spectrum;
    const TEnergyCalibration ecal = sample.Calibration.ECal;
    const TPeakWidthCalibration wcal = sample.Calibration.WCal;
    const TEfficiencyCalibration rcal = sample.Calibration.RCal;
    const std::int64_t time = sample.Sample.Parameter.SampleInterval;
    const double weight = sample.Sample.Parameter.Weight;
    const char separator = LocaleDecimalSeparator();

    TDoubletList& pairs = solved.Pairs;
    FindDoublets(sample.PeakList, ecal, wcal, UsableChannels(spectrum), pairs);

    for (int p = 0; p < pairs.Size; ++p) {
        const TPeakEntry a = pairs.Doublets[p].PeakA;
        const TPeakEntry b = pairs.Doublets[p].PeakB;
        int iA = -1, iB = -1;
        LocateDoubletPeaks(a, b, sample.PeakList, iA, iB);
        if (iA < 0 || iB < 0) {
            continue;
        }
        // The pair line is added before solving, so a located pair is listed even when no area is
        // found for it.
        solved.PairLines << LineHead(a) + " - " + LineHead(b);

        TDoubletSolution solution{};
        // The return value is not read. A refused solve leaves the zero-initialised solution,
        // whose areas then fail the check below.
        SolveDoublet(a.Energy, b.Energy, ecal, wcal, spectrum, solution);
        if (solution.AreaA <= 0 && solution.AreaB <= 0) {
            continue;
        }
        struct Side {
            int Index;
            TPeakEntry Peak, Partner;
            double Area, Uncertainty;
            int PairIndex;
        };
        const Side sides[2] = {{iA, a, b, solution.AreaA, solution.UncertaintyA, 0},
                               {iB, b, a, solution.AreaB, solution.UncertaintyB, 1}};
        for (const Side& side : sides) {
            const std::int64_t counts = Round(side.Area);
            double activity = 0;
            // ActivityOfCounts returns true on failure, and the activity is then stated as 0.
            if (ActivityOfCounts(side.Peak, time, rcal, counts, weight, activity)) {
                activity = 0;
            }
            solved.ResultLines << LineHead(side.Peak) + " = " + QString::number(counts) + "cts / " +
                                      QString::fromStdString(
                                          FormatFixed(activity, 8, 1, separator)) +
                                      "Bq/kg";
            // A peak that belongs to several pairs is overwritten by the later pair.
            TDoubletResult& entry = results.Result[side.Index];
            // Only a positive uncertainty keeps the area and a percent error; area 300 with
            // uncertainty 34 gives about 11.3. Otherwise Area 0 and Error -1 mark the side, which
            // AnalysePeaks then shows as an upper bound.
            if (side.Uncertainty > 0) {
                entry.Area = ToSingle(side.Area);
                entry.Error = ToSingle(100 * side.Uncertainty / side.Area);
            } else {
                entry.Area = 0;
                entry.Error = -1.0f;
            }
            entry.Activity = ToSingle(activity);
            entry.Peak = side.Peak;
            entry.Partner = side.Partner;
            entry.Solution = solution;
            entry.PairIndex = side.PairIndex;
            entry.Solved = true;
        }
    }

    // Valid depends only on pairs having been found, not on any of them being solved.
    results.Valid = pairs.Size > 0;
    if (pairs.Size == 0) {
        solved.Messages << QCoreApplication::translate("TDoubletSolverForm",
                                                       "No doublets identified");
    }
    return solved;
}

TDoubletPlotChoice ChooseDoubletPlot(const TDoubletList& pairs, int line, const TPeakList& peakList,
                                     const TDoubletResultList& results) {
    TDoubletPlotChoice choice;
    // A line outside the pair list, or a pair whose peaks are not both in the list, gives the
    // default choice. When both sides are solved the choice is a plot of A's entry; anything else
    // gives a message.
    if (line < 0 || line >= pairs.Size) {
        return choice;
    }
    int iA = -1, iB = -1;
    LocateDoubletPeaks(pairs.Doublets[line].PeakA, pairs.Doublets[line].PeakB, peakList, iA, iB);
    if (iA < 0 || iB < 0) {
        return choice;
    }
    if (results.Result[iA].Solved && results.Result[iB].Solved) {
        choice.Kind = TDoubletPlotChoice::Plot;
        choice.Entry = iA;
    } else {
        choice.Kind = TDoubletPlotChoice::Message;
    }
    return choice;
}
