#include "calibration/AutoCalibrationWork.h"

#include "core/NumberFormat.h"
#include "core/PolynomialFit.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace AutoCalibrationSteps {

namespace {

// What a line matched to a peak adds to the score of an assignment: its
// significance up to that of a clear peak, so that weak wiggles count
// little and one huge structure (the low-energy maximum) no more than a
// clear line.
double LineWeight(const TSearchPeak& peak) {
    return std::min(1.0, peak.Significance / 25);
}

// The channel (entry) of each line energy under E = a + b * x.
double EntryOf(double energy, double a, double b) {
    return (energy - a) / b;
}

// The twelve most significant peaks, by position, above the broad
// low-energy maximum of a NaI spectrum, which would pass for a line: above
// 1.5 times the channel of the largest count (beyond the first 1 % of the
// channels, where the detector's threshold cuts in), and above 3 %.
std::vector<int> StrongPeaks(const std::vector<TSearchPeak>& peaks,
                             const std::vector<double>& counts) {
    const int entries = static_cast<int>(counts.size());
    const int from = entries / 100;
    int highest = from;
    for (int i = from; i < entries; ++i) {
        highest = counts[i] > counts[highest] ? i : highest;
    }
    const double lowest = std::max(0.03 * entries, 1.5 * highest);
    std::vector<int> strong;
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        if (peaks[i].Position >= lowest) {
            strong.push_back(static_cast<int>(i));
        }
    }
    std::sort(strong.begin(), strong.end(),
              [&](int a, int b) { return peaks[a].Significance > peaks[b].Significance; });
    if (strong.size() > 12) {
        strong.resize(12);
    }
    std::sort(strong.begin(), strong.end(),
              [&](int a, int b) { return peaks[a].Position < peaks[b].Position; });
    return strong;
}

// Lines matched to the strongest peaks by their pattern: every pairing of
// two peaks with two lines proposes a straight calibration; the proposal
// that brings the most significance of strong peaks onto lines wins.
std::vector<TAssignment> MatchPattern(const std::vector<TSearchPeak>& peaks,
                                      const std::vector<TReferenceLine>& lines,
                                      const std::vector<double>& counts) {
    const std::vector<int> strong = StrongPeaks(peaks, counts);
    const int entries = static_cast<int>(counts.size());
    const int np = static_cast<int>(strong.size());
    const int nl = static_cast<int>(lines.size());
    double bestScore = -1e300;
    std::vector<TAssignment> best;
    std::vector<TAssignment> trial;
    std::vector<char> taken(peaks.size());
    for (int p = 0; p < np; ++p) {
        for (int q = p + 1; q < np; ++q) {
            const double cp = peaks[strong[p]].Position;
            const double cq = peaks[strong[q]].Position;
            if (!(cq - cp > 1)) {
                continue;
            }
            for (int i = 0; i < nl; ++i) {
                for (int j = i + 1; j < nl; ++j) {
                    const double b = (lines[j].Energy - lines[i].Energy) / (cq - cp);
                    const double a = lines[i].Energy - b * cp;
                    const double top = a + b * entries;
                    if (!(b > 0) || top < 800 || top > 15000 || a < -100 || a > 100) {
                        continue;
                    }
                    double score = 0;
                    trial.clear();
                    std::fill(taken.begin(), taken.end(), 0);
                    for (int l = 0; l < nl; ++l) {
                        const double x = EntryOf(lines[l].Energy, a, b);
                        if (x < 0 || x >= entries) {
                            continue;
                        }
                        const double tolerance = 0.04 * x + 2;
                        int chosen = -1;
                        for (int s = 0; s < np; ++s) {
                            const TSearchPeak& peak = peaks[strong[s]];
                            if (taken[strong[s]] || std::abs(peak.Position - x) > tolerance) {
                                continue;
                            }
                            if (chosen < 0 || std::abs(peak.Position - x) <
                                                  std::abs(peaks[chosen].Position - x)) {
                                chosen = strong[s];
                            }
                        }
                        if (chosen >= 0) {
                            taken[chosen] = 1;
                            // Closer matches count more.
                            score += LineWeight(peaks[chosen]) *
                                     (1 - 0.5 * std::abs(peaks[chosen].Position - x) / tolerance);
                            trial.push_back({l, chosen});
                        }
                    }
                    // A strong peak the proposal leaves without a line
                    // speaks against it, unless a common line the set does
                    // not name (Cs-137, a natural one) sits there.
                    for (int t = 0; t < np; ++t) {
                        if (taken[strong[t]]) {
                            continue;
                        }
                        const double at = a + b * peaks[strong[t]].Position;
                        const double tolerance = b * (0.04 * peaks[strong[t]].Position + 2);
                        const bool known =
                            std::any_of(std::begin(NeighbourLines), std::end(NeighbourLines),
                                        [&](double e) { return std::abs(e - at) <= tolerance; });
                        if (!known) {
                            score -= 0.5 * LineWeight(peaks[strong[t]]);
                        }
                    }
                    if (score > bestScore) {
                        bestScore = score;
                        best = trial;
                    }
                }
            }
        }
    }
    return best;
}

// Of the peaks that `within` admits, the one nearest to channel `x` among
// those that stand out at least 0.3 times as clearly as the clearest of
// them; -1 when none is admitted.
template <typename Within>
int NearestClearPeak(const std::vector<TSearchPeak>& peaks, double x, const Within& within) {
    double clearest = 0;
    for (std::size_t s = 0; s < peaks.size(); ++s) {
        clearest = within(s) ? std::max(clearest, peaks[s].Significance) : clearest;
    }
    int chosen = -1;
    for (std::size_t s = 0; s < peaks.size(); ++s) {
        if (within(s) && peaks[s].Significance >= 0.3 * clearest &&
            (chosen < 0 ||
             std::abs(peaks[s].Position - x) < std::abs(peaks[chosen].Position - x))) {
            chosen = static_cast<int>(s);
        }
    }
    return chosen;
}

// Lines matched near the channels a calibration predicts: within 2.5 % of
// the channel plus half a width, the nearest of the peaks there that stand out at
// least 0.3 times as clearly as the clearest.
std::vector<TAssignment> MatchPredicted(const std::vector<TSearchPeak>& peaks,
                                        const std::vector<double>& predicted) {
    std::vector<TAssignment> found;
    std::vector<char> taken(peaks.size());
    for (std::size_t l = 0; l < predicted.size(); ++l) {
        const double x = predicted[l];
        const auto within = [&](std::size_t s) {
            return !taken[s] && std::abs(peaks[s].Position - x) <=
                                    0.025 * std::abs(x) + 0.5 * peaks[s].Width + 2;
        };
        const int chosen = NearestClearPeak(peaks, x, within);
        if (chosen >= 0) {
            taken[chosen] = 1;
            found.push_back({static_cast<int>(l), chosen});
        }
    }
    return found;
}

// Channel (entry) as a polynomial of the energy through assigned lines;
// linear below four points. From five points on, a point more than 2 % of
// its channel (and three times the others' median) off the fit is left out,
// at most two: a peak of a line the set does not name.
std::optional<std::array<double, 4>> EntryOfEnergy(const std::vector<TAssignment>& assigned,
                                                   const std::vector<TSearchPeak>& peaks,
                                                   const std::vector<TReferenceLine>& lines) {
    std::vector<double> x, y;
    for (const TAssignment& a : assigned) {
        x.push_back(lines[a.Line].Energy);
        y.push_back(peaks[a.Peak].Position);
    }
    auto fit = FitLeastSquaresPolynomial(x, y, x.size() >= 4 ? 2 : 1);
    for (int dropped = 0; fit && dropped < 2 && x.size() >= 5; ++dropped) {
        std::vector<double> off;
        std::size_t worst = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double c = (*fit)[0] + x[i] * ((*fit)[1] + x[i] * (*fit)[2]);
            off.push_back(std::abs(y[i] - c));
            worst = off[i] / std::max(1.0, y[i]) > off[worst] / std::max(1.0, y[worst]) ? i : worst;
        }
        std::vector<double> sorted = off;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted[sorted.size() / 2];
        if (!(off[worst] > 0.02 * std::abs(y[worst]) + 1 && off[worst] > 3 * median)) {
            break;
        }
        x.erase(x.begin() + static_cast<long>(worst));
        y.erase(y.begin() + static_cast<long>(worst));
        fit = FitLeastSquaresPolynomial(x, y, 2);
    }
    return fit;
}

// Every line near the channel of the fit through a first assignment: within
// a width or 2.5 % of the channel, or `close`ly: half a width and 1.5 %. Lines that
// claim the same peak are a blend and are left without one.
TAssignmentOutcome RefineAssignment(const std::vector<TAssignment>& assigned,
                                    const std::vector<TSearchPeak>& peaks,
                                    const std::vector<TReferenceLine>& lines, int n, double offset,
                                    char sep, bool close = false) {
    TAssignmentOutcome o;
    o.PeakOf.assign(lines.size(), -1);
    o.Notes.assign(lines.size(), QString());
    o.Blended.assign(lines.size(), 0);
    const auto approx = assigned.size() >= 2 ? EntryOfEnergy(assigned, peaks, lines) : std::nullopt;
    if (!approx) {
        std::fill(o.Notes.begin(), o.Notes.end(),
                  QCoreApplication::translate("TAutoCalibrationForm", "no matching peak pattern"));
        return o;
    }
    std::vector<int> claims(peaks.size(), 0);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const double x = Evaluate(*approx, lines[l].Energy);
        if (!(x >= 0 && x < n)) {
            o.Notes[l] =
                QCoreApplication::translate("TAutoCalibrationForm", "outside the spectrum");
            continue;
        }
        // The nearest of the peaks within 1 width or 2.5 % of the channel
        // that stand out at least 0.3 times as clearly as the clearest there.
        const auto within = [&](std::size_t s) {
            const double d = std::abs(peaks[s].Position - x);
            return close ? d <= 0.5 * peaks[s].Width + 0.015 * x + 2
                         : d <= std::max(peaks[s].Width, 0.025 * x + 2);
        };
        const int chosen = NearestClearPeak(peaks, x, within);
        if (chosen < 0) {
            o.Notes[l] =
                QCoreApplication::translate("TAutoCalibrationForm", "no peak near channel %1")
                    .arg(Number(x + offset, 0, sep));
            continue;
        }
        o.PeakOf[l] = chosen;
        ++claims[chosen];
    }
    for (std::size_t l = 0; l < lines.size(); ++l) {
        if (o.PeakOf[l] < 0 || claims[o.PeakOf[l]] < 2) {
            continue;
        }
        QStringList others;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (k != l && o.PeakOf[k] == o.PeakOf[l]) {
                others << LineLabel(lines[k].Name, lines[k].Energy, sep);
            }
        }
        o.Notes[l] = QCoreApplication::translate("TAutoCalibrationForm", "blended with %1")
                         .arg(others.join(QStringLiteral(", ")));
    }
    for (std::size_t l = 0; l < lines.size(); ++l) {
        if (o.PeakOf[l] >= 0 && claims[o.PeakOf[l]] >= 2) {
            o.PeakOf[l] = -1;
            o.Blended[l] = 1;
        }
        if (o.PeakOf[l] >= 0) {
            o.Score += LineWeight(peaks[o.PeakOf[l]]);
        }
    }
    return o;
}

} // namespace

void AssignLines(TAutoCalibrationWork& work) {
    const std::vector<TSearchPeak>& peaks = work.Result.Peaks;
    const std::vector<TReferenceLine>& lines = work.Lines;
    // First assignment near the current calibration and by the pattern of
    // the strongest peaks; each is refined, and the one that finds more
    // (and more significant) peaks wins, so a calibration of another
    // detector cannot mislead the search.
    TAssignmentOutcome& chosen = work.Assignment;
    if (work.Current) {
        std::vector<double> predicted;
        const std::array<double, 4> c = AsArray(*work.Current);
        for (const TReferenceLine& l : lines) {
            predicted.push_back(Evaluate(c, l.Energy) - work.Offset);
        }
        chosen = RefineAssignment(MatchPredicted(peaks, predicted), peaks, lines, work.N,
                                  work.Offset, work.Separator);
    }
    TAssignmentOutcome pattern = RefineAssignment(MatchPattern(peaks, lines, work.Counts), peaks,
                                                  lines, work.N, work.Offset, work.Separator);
    // The sample's own calibration is kept unless the pattern finds
    // clearly more.
    if (!work.Current || pattern.Score > 1.25 * chosen.Score + 0.5) {
        chosen = std::move(pattern);
        work.Result.MatchedByPattern = true;
    }
}

void AssignLinesCloser(TAutoCalibrationWork& work) {
    const std::vector<TSearchPeak>& peaks = work.Result.Peaks;
    const std::vector<TReferenceLine>& lines = work.Lines;
    TAssignmentOutcome& chosen = work.Assignment;
    // Closer (1.5 % of the channel and half a width), from the fit through
    // every line found so far, until the lines found stay the same: it
    // reaches lines beyond those of the first assignment and drops peaks
    // that only the first, rougher fit put near a line.
    std::vector<TSearchPeak> centred = peaks; // found peaks at their Gaussian's centre
    for (int pass = 0; pass < 4; ++pass) {
        std::vector<TAssignment> found;
        for (std::size_t l = 0; l < lines.size(); ++l) {
            const int p = chosen.PeakOf[l];
            if (p >= 0) {
                found.push_back({static_cast<int>(l), p});
                const TPeakFit fit = FitPeak(work.Counts, peaks[p].Position, peaks[p].Width);
                if (fit.Ok) {
                    centred[p].Position = fit.Position;
                }
            }
        }
        TAssignmentOutcome again =
            RefineAssignment(found, centred, lines, work.N, work.Offset, work.Separator, true);
        const auto count = [](const TAssignmentOutcome& o) {
            return std::count_if(o.PeakOf.begin(), o.PeakOf.end(), [](int p) { return p >= 0; });
        };
        if (count(again) < 3 || again.PeakOf == chosen.PeakOf) {
            if (count(again) >= 3) {
                chosen = std::move(again);
            }
            break;
        }
        chosen = std::move(again);
    }
    for (std::size_t l = 0; l < lines.size(); ++l) {
        work.Result.Lines[l].Note = chosen.Notes[l];
    }
}

} // namespace AutoCalibrationSteps
