/*
 * Supplies the reference line sets, turns a sample into calibration input, and runs the automatic
 * calibration as a fixed sequence of steps on one TAutoCalibrationWork. After the search,
 * assignment and positioning, four checks can refuse through Refuse: fewer than three lines, no
 * energy fit, a fit that does not rise, and no width fit. A sample's energy calibration is passed
 * on as Current only when it rises over the lines' energies and places at least three of them
 * inside the spectrum.
 */
#include "calibration/AutoCalibration.h"

#include "calibration/AutoCalibrationWork.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

using namespace AutoCalibrationSteps;

// --- Line sets ----------------------------------------------------------------

std::vector<TReferenceLine> NaturalReferenceLines() {
    return {{"Pb-212", 238.6}, {"Pb-214", 351.9},  {"Tl-208", 583.2},
            {"Bi-214", 609.3}, {"Ac-228", 911.2},  {"Bi-214", 1120.3},
            {"K-40", 1460.8},  {"Bi-214", 1764.5}, {"Tl-208", 2614.5}};
}

std::vector<TReferenceLine> SourceReferenceLines() {
    return {{"Am-241", 59.5},
            {"Cs-137", 661.7},
            {"Co-60", 1173.2},
            {"Co-60", 1332.5},
            {"K-40", 1460.8}};
}

std::vector<TReferenceLine> PeakListReferenceLines(const TPeakList& list) {
    std::vector<TReferenceLine> lines;
    for (int i = 0; i < UsablePeaks(list); ++i) {
        const TPeakEntry peak = list.Peak[i];
        // Entries with energy 0 or below are skipped, so empty slots give no line; repeated
        // energies pass through here and are merged later in StartWork.
        if (peak.Energy > 0) {
            lines.push_back({PeakNameToText(peak), static_cast<double>(peak.Energy)});
        }
    }
    return lines;
}

std::vector<TReferenceLine> LibraryReferenceLines(const TNuclideList& library) {
    std::vector<TReferenceLine> lines;
    std::set<int> energies;
    for (int i = 0; i < std::clamp(library.Size, 0, MaxLibraryEntries); ++i) {
        const TPeakEntry peak = library.Peak[i];
        // insert().second is true only for the first entry at an energy; for example, two entries
        // at 1461 keV give one line that carries the first name.
        if (peak.Energy > 0 && energies.insert(peak.Energy).second) {
            lines.push_back({PeakNameToText(peak), static_cast<double>(peak.Energy)});
        }
    }
    return lines;
}

int TAutoCalibrationResult::LinesFound() const {
    return static_cast<int>(
        std::count_if(Lines.begin(), Lines.end(), [](const TAutoLine& l) { return l.Found; }));
}

// --- Input ------------------------------------------------------------------

TAutoCalibrationInput AutoCalibrationInputOf(const TSampleFile& sample,
                                             std::vector<TReferenceLine> lines,
                                             char decimalSeparator) {
    TAutoCalibrationInput input;
    const TSpectrum& spectrum = sample.Sample.Spectrum;
    const int n = UsableChannels(spectrum);
    input.Counts.resize(n);
    for (int i = 0; i < n; ++i) {
        input.Counts[i] = spectrum.Channel[i];
    }
    input.Offset = spectrum.Offset;
    input.DecimalSeparator = decimalSeparator;
    const TEnergyCalibration ecal = sample.Calibration.ECal;
    const std::array<double, 4> c = AsArray(ecal);
    bool usable = std::all_of(c.begin(), c.end(), [](double v) { return std::isfinite(v); });
    int inside = 0;
    double previous = -1e300;
    std::vector<double> energies;
    for (const TReferenceLine& l : lines) {
        energies.push_back(l.Energy);
    }
    // Sorting lets the loop demand a rising channel from one energy to the next; previous starts
    // at -1e300 so that the first line always passes.
    std::sort(energies.begin(), energies.end());
    for (const double e : energies) {
        const double channel = Evaluate(c, e);
        // Both the step between successive lines and the slope at each line must be positive; for
        // example, channels 300 then 290 for 600 and 650 keV make the calibration unusable.
        usable = usable && channel > previous && Slope(c, e) > 0;
        previous = channel;
        // Counts the lines whose channel falls in [Offset, Offset + n).
        inside += channel >= input.Offset && channel < input.Offset + n ? 1 : 0;
    }
    // Otherwise Current stays empty and the lines are matched by the peaks' pattern.
    if (usable && inside >= 3) {
        input.Current = ecal;
    }
    input.Lines = std::move(lines);
    return input;
}

// --- The calibration ---------------------------------------------------------

namespace AutoCalibrationSteps {

TAutoCalibrationWork StartWork(const TAutoCalibrationInput& input) {
    TAutoCalibrationWork work;
    work.Separator = input.DecimalSeparator;
    // Entries beyond MaxChannels are dropped, and End is the first channel past the entries kept.
    work.N = static_cast<int>(std::min<std::size_t>(input.Counts.size(), MaxChannels));
    work.InputOffset = input.Offset;
    work.Offset = input.Offset;
    work.End = work.Offset + work.N;
    work.Current = input.Current;
    work.Counts.resize(work.N);
    for (int i = 0; i < work.N; ++i) {
        work.Counts[i] = Clean(input.Counts[i]);
    }
    // Lines by energy, each energy once.
    std::vector<TReferenceLine>& lines = work.Lines;
    for (const TReferenceLine& l : input.Lines) {
        if (std::isfinite(l.Energy) && l.Energy > 0) {
            lines.push_back(l);
        }
    }
    // stable_sort keeps the input order among equal energies, so unique keeps the name given first
    // at each energy.
    std::stable_sort(
        lines.begin(), lines.end(),
        [](const TReferenceLine& a, const TReferenceLine& b) { return a.Energy < b.Energy; });
    lines.erase(std::unique(lines.begin(), lines.end(),
                            [](const TReferenceLine& a, const TReferenceLine& b) {
                                return a.Energy == b.Energy;
                            }),
                lines.end());
    // Result.Lines gets one entry per kept line in the same order, so an index means the same line
    // in work.Lines and Result.Lines.
    for (const TReferenceLine& l : lines) {
        TAutoLine line;
        line.Name = l.Name;
        line.Energy = l.Energy;
        work.Result.Lines.push_back(line);
    }
    return work;
}

} // namespace AutoCalibrationSteps

TAutoCalibrationResult AutoCalibrate(const TAutoCalibrationInput& input) {
    TAutoCalibrationWork work = StartWork(input);
    // 3.5 is the minimum significance, below the search's default of 4.
    work.Result.Peaks = SearchPeaks(work.Counts, 3.5);
    AssignLines(work);
    AssignLinesCloser(work);
    PositionLines(work);
    if (work.Result.LinesFound() < 3) {
        return Refuse(work, QCoreApplication::translate("TAutoCalibrationForm",
                                                        "fewer than three lines found"));
    }
    if (!FitEnergy(work)) {
        return Refuse(work, QCoreApplication::translate("TAutoCalibrationForm",
                                                        "the energy calibration cannot be fitted"));
    }
    // The fit is refitted without a bending line, or straightened, before Rising is tested.
    LeaveOutBendingLine(work);
    StraightenFlatFit(work);
    if (!work.EnergyFit.Rising) {
        return Refuse(work, QCoreApplication::translate(
                                "TAutoCalibrationForm",
                                "the energy calibration does not rise over the whole spectrum"));
    }
    TakeEnergyCalibration(work);
    MeasureWidths(work);
    FindWidthTrend(work);
    if (!FitWidthCalibration(work)) {
        return Refuse(work, QCoreApplication::translate("TAutoCalibrationForm",
                                                        "the widths cannot be fitted"));
    }
    StateFittedWidths(work);
    StateResolution(work);
    work.Result.ECal = work.Energy;
    work.Result.WCal = *work.WCal;
    work.Result.Ok = true;
    return std::move(work.Result);
}

// --- The sample's calibration ---------------------------------------------------

bool HasUsableEnergyCalibration(const TSampleFile& sample) {
    const std::array<double, 4> c = AsArray(sample.Calibration.ECal);
    if (!std::all_of(c.begin(), c.end(), [](double v) { return std::isfinite(v); })) {
        return false;
    }
    const int size = UsableChannels(sample.Sample.Spectrum);
    const double first = sample.Sample.Spectrum.Offset;
    double previous = -1e300;
    bool inside = false;
    // Tests 60 energies (50, 100, ..., 3000 keV); !(channel > previous) also rejects a NaN
    // channel.
    for (double e = 50; e <= 3000; e += 50) {
        const double channel = Evaluate(c, e);
        if (!(channel > previous)) {
            return false;
        }
        previous = channel;
        // A single channel inside [Offset, Offset + size) is enough.
        inside = inside || (channel >= first && channel < first + size);
    }
    return inside;
}
