#include "calibration/AutoCalibrationWork.h"

#include "core/LevenbergMarquardt.h"
#include "core/LinearSolve.h"
#include "core/PolynomialFit.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace AutoCalibrationSteps {

namespace {

// --- Positions of lines in their neighbourhood -------------------------------

// One line of a region: where the preliminary calibration puts it (entry,
// on the scale on which entry i covers [i, i + 1)) and its width there.
struct TComponent {
    double Centre = 0;
    double Sigma = 0;
};

// The fit of a region: every component a Gaussian of the region's common
// shift and width factor, on a straight background. (A step under each
// peak or a curved background would trade with the neighbours' areas and
// leave the positions less certain.)
struct TRegionFit {
    bool Ok = false;
    double Shift = 0;       // entries
    double WidthFactor = 1; // of every component's width
    double ShiftUncertainty = 0;
    double Significance = 0; // of the first component's area
};

class TRegion {
public:
    // The counts of `y` over [from, to) in bins of `bin` entries.
    TRegion(const std::vector<double>& y, int from, int to, int bin,
            std::vector<TComponent> components)
        : Components(std::move(components)) {
        for (int a = from; a + bin <= to; a += bin) {
            double sum = 0;
            for (int i = a; i < a + bin; ++i) {
                sum += y[i];
            }
            X.push_back(a + 0.5 * bin);
            Y.push_back(sum);
        }
        // Weights from the counts smoothed over three bins: single low
        // bins would otherwise weigh most.
        for (std::size_t i = 0; i < Y.size(); ++i) {
            const std::size_t a = i > 0 ? i - 1 : i;
            const std::size_t b = std::min(Y.size() - 1, i + 1);
            double mean = 0;
            for (std::size_t k = a; k <= b; ++k) {
                mean += Y[k];
            }
            W.push_back(1 / std::max(mean / static_cast<double>(b - a + 1), 1.0));
        }
        Centre = Components.front().Centre;
        Scale = 3 * Components.front().Sigma;
    }

    int Points() const { return static_cast<int>(X.size()); }

    // Levenberg-Marquardt over the shift, the width factor, the areas and
    // the background; an area that comes out negative leaves the fit (the
    // first component's stays) and it is fitted again.
    TRegionFit Fit() const {
        TRegionFit result;
        const int k = static_cast<int>(Components.size());
        if (Points() < 8 || !(Components.front().Sigma > 0)) {
            return result;
        }
        // Parameters: shift, factor, areas (k), background (2).
        const int total = 2 + k + 2;
        std::vector<char> active(total, 1);
        std::vector<double> p(total, 0.0);
        p[1] = 1;
        for (int round = 0; round <= k; ++round) {
            std::vector<double> covariance;
            double chi2 = 0;
            if (!Levenberg(p, active, chi2, covariance)) {
                return result;
            }
            int worst = -1;
            for (int j = 3; j < 2 + k; ++j) {
                if (active[j] && p[j] < 0 && (worst < 0 || p[j] < p[worst])) {
                    worst = j;
                }
            }
            if (worst >= 0) {
                active[worst] = 0;
                p[worst] = 0;
                continue;
            }
            const double sigma = Components.front().Sigma;
            if (!(p[1] > 0.6 && p[1] < 1.6) || !(std::abs(p[0]) < 0.8 * sigma) || !(p[2] > 0)) {
                return result;
            }
            const int free =
                Points() - static_cast<int>(std::count(active.begin(), active.end(), 1));
            const double scatter = free > 0 ? std::max(1.0, chi2 / free) : 1.0;
            const int m = total;
            result.Ok = true;
            result.Shift = p[0];
            result.WidthFactor = p[1];
            result.ShiftUncertainty = std::sqrt(std::max(0.0, covariance[0]) * scatter);
            const double areaError = std::sqrt(std::max(0.0, covariance[2 * m + 2]) * scatter);
            result.Significance = areaError > 0 ? p[2] / areaError : 0;
            return result;
        }
        return result;
    }

private:
    // The model at point i and its derivatives by every parameter.
    double Model(const std::vector<double>& p, const std::vector<char>& active, int i,
                 std::vector<double>& d) const {
        const int k = static_cast<int>(Components.size());
        std::fill(d.begin(), d.end(), 0.0);
        double m = 0;
        for (int j = 0; j < k; ++j) {
            const double s = Components[j].Sigma * p[1];
            const double z = (X[i] - Components[j].Centre - p[0]) / s;
            const double g = std::exp(-0.5 * z * z);
            const double area = active[2 + j] ? p[2 + j] : 0;
            m += area * g;
            d[2 + j] = g;
            d[0] += area * g * z / s;
            d[1] += area * g * z * z / p[1];
        }
        const double u = (X[i] - Centre) / Scale;
        d[2 + k] = 1;
        d[3 + k] = u;
        m += p[2 + k] + p[3 + k] * u;
        return m;
    }

    double ChiSquare(const std::vector<double>& p, const std::vector<char>& active) const {
        std::vector<double> d(p.size());
        double sum = 0;
        for (int i = 0; i < Points(); ++i) {
            const double r = Y[i] - Model(p, active, i, d);
            sum += W[i] * r * r;
        }
        return sum;
    }

    // The normal equations at `q` over the active parameters `idx`: the
    // upper triangle summed, the lower one mirrored.
    void NormalEquations(const std::vector<double>& q, const std::vector<char>& active,
                         const std::vector<int>& idx, std::vector<double>& a,
                         std::vector<double>& b) const {
        const int m = static_cast<int>(idx.size());
        std::vector<double> d(q.size());
        a.assign(static_cast<std::size_t>(m * m), 0.0);
        b.assign(m, 0.0);
        for (int i = 0; i < Points(); ++i) {
            const double r = Y[i] - Model(q, active, i, d);
            for (int r1 = 0; r1 < m; ++r1) {
                const double dr = W[i] * d[idx[r1]];
                for (int c = r1; c < m; ++c) {
                    a[r1 * m + c] += dr * d[idx[c]];
                }
                b[r1] += dr * r;
            }
        }
        for (int r1 = 0; r1 < m; ++r1) {
            for (int c = 0; c < r1; ++c) {
                a[r1 * m + c] = a[c * m + r1];
            }
        }
    }

    // Minimises the chi-square over the active parameters from `p`; the
    // covariance (weights 1 / counts) of all parameters, row-major.
    bool Levenberg(std::vector<double>& p, const std::vector<char>& active, double& chi2,
                   std::vector<double>& covariance) const {
        const int total = static_cast<int>(p.size());
        std::vector<int> idx;
        for (int j = 0; j < total; ++j) {
            if (active[j]) {
                idx.push_back(j);
            }
        }
        const int m = static_cast<int>(idx.size());
        std::vector<double> a, b;
        // The linear parameters first, at the given shift and width.
        {
            NormalEquations(p, active, idx, a, b);
            std::vector<int> linear;
            for (int r1 = 0; r1 < m; ++r1) {
                if (idx[r1] >= 2) {
                    linear.push_back(r1);
                }
            }
            const int l = static_cast<int>(linear.size());
            std::vector<double> al(static_cast<std::size_t>(l * l)), bl(l);
            for (int r1 = 0; r1 < l; ++r1) {
                for (int c = 0; c < l; ++c) {
                    al[r1 * l + c] = a[linear[r1] * m + linear[c]];
                }
                bl[r1] = b[linear[r1]];
            }
            if (const auto x = SolveLinearSystem(al, bl)) {
                for (int r1 = 0; r1 < l; ++r1) {
                    p[idx[linear[r1]]] += (*x)[r1];
                }
            }
        }
        TLeastSquaresProblem problem;
        problem.Free = idx;
        problem.NormalEquations = [&](const std::vector<double>& q, std::vector<double>& qa,
                                      std::vector<double>& qb) {
            NormalEquations(q, active, idx, qa, qb);
        };
        problem.ChiSquare = [&](const std::vector<double>& q) { return ChiSquare(q, active); };
        problem.Admissible = [](const std::vector<double>& q) { return q[1] > 0.3; };
        chi2 = MinimiseLevenbergMarquardt(
            problem, p, {.MaxIterations = 60, .RelativeDecrease = 1e-7, .AbsoluteDecrease = 1e-9});
        if (!std::isfinite(chi2)) {
            return false;
        }
        // Covariance: the inverse of the normal matrix, column by column.
        NormalEquations(p, active, idx, a, b);
        covariance.assign(static_cast<std::size_t>(total * total), 0.0);
        for (int c = 0; c < m; ++c) {
            std::vector<double> unit(m, 0.0);
            unit[c] = 1;
            const auto column = SolveLinearSystem(a, unit);
            if (!column) {
                return false;
            }
            for (int r1 = 0; r1 < m; ++r1) {
                covariance[idx[r1] * total + idx[c]] = (*column)[r1];
            }
        }
        return true;
    }

    std::vector<TComponent> Components;
    std::vector<double> X, Y, W;
    double Centre = 0, Scale = 1;
};

// A line's position in its region.
struct TLinePosition {
    bool Ok = false;
    double Position = 0;    // entry, on the scale on which entry i covers [i, i + 1)
    double Uncertainty = 0; // entries, one standard deviation
    double Width = 0;       // sigma, entries
    double Significance = 0;
    double Unresolved = 0; // keV to the nearest neighbour too close to be told apart; 0: none
};

// The position of the line at `energy`: its region spans 2.5 widths on each
// side and takes in the set's other lines and the neighbour lines there
// (and the tails of those just outside). `entryOf` and `sigmaOf` give the
// preliminary entry and width of an energy; `others` are the set's lines.
TLinePosition PositionInRegion(const std::vector<double>& y, double energy,
                               const std::vector<double>& others,
                               const std::function<double(double)>& entryOf,
                               const std::function<double(double)>& sigmaOf) {
    TLinePosition result;
    const int n = static_cast<int>(y.size());
    const double centre = entryOf(energy);
    const double sigma = sigmaOf(energy);
    if (!(sigma > 0 && sigma < n) || !(centre >= 0 && centre < n)) {
        return result;
    }
    std::vector<double> candidates(others);
    candidates.insert(candidates.end(), std::begin(NeighbourLines), std::end(NeighbourLines));
    // The region: three widths on each side, widened to two widths beyond
    // every line in it, at most five widths from the line.
    std::vector<double> chosen = {energy};
    double lo = centre - 3 * sigma, hi = centre + 3 * sigma;
    for (int pass = 0; pass < 3; ++pass) {
        for (const double e : candidates) {
            const double x = entryOf(e);
            const double reach = 2 * sigmaOf(e);
            if (!(x > lo - reach && x < hi + reach) ||
                std::find(chosen.begin(), chosen.end(), e) != chosen.end()) {
                continue;
            }
            // Lines within 1.2 widths of one already in the region cannot
            // be told apart from it: the first keeps the place.
            bool apart = true;
            for (const double c : chosen) {
                if (std::abs(entryOf(c) - x) < 1.2 * sigmaOf(e)) {
                    apart = false;
                    if (c == energy && std::abs(e - energy) > 1 &&
                        (result.Unresolved == 0 || std::abs(e - energy) < result.Unresolved)) {
                        result.Unresolved = std::abs(e - energy);
                    }
                }
            }
            if (apart) {
                chosen.push_back(e);
                lo = std::min(lo, x - 2 * sigmaOf(e));
                hi = std::max(hi, x + 2 * sigmaOf(e));
            }
        }
    }
    // At most five widths from the line: a line beyond that edge leaves the
    // region, which then ends 2.5 of its widths before it.
    lo = std::max({lo, centre - 5 * sigma, 0.0});
    hi = std::min({hi, centre + 5 * sigma, static_cast<double>(n)});
    std::vector<TComponent> components;
    for (const double e : chosen) {
        const double x = entryOf(e);
        const double s = sigmaOf(e);
        if (e == energy || (x > lo + 0.5 * s && x < hi - 0.5 * s)) {
            components.push_back({x, s});
        } else if (x > centre) {
            hi = std::max(std::min(hi, x - 2.5 * s), centre + 1.5 * sigma);
        } else {
            lo = std::min(std::max(lo, x + 2.5 * s), centre - 1.5 * sigma);
        }
    }
    // Within the spectrum.
    lo = std::max(lo, 0.0);
    hi = std::min(hi, static_cast<double>(n));
    if (!(hi - lo >= 8)) {
        return result;
    }
    const int bin = std::max(1, static_cast<int>(sigma / 3));
    const TRegion region(y, static_cast<int>(std::floor(lo)), static_cast<int>(std::ceil(hi)), bin,
                         std::move(components));
    const TRegionFit fit = region.Fit();
    if (!fit.Ok) {
        return result;
    }
    result.Ok = true;
    result.Position = centre + fit.Shift;
    result.Uncertainty = fit.ShiftUncertainty;
    result.Width = sigma * fit.WidthFactor;
    result.Significance = fit.Significance;
    return result;
}

// Channel (entry) as a polynomial of the energy through weighted points:
// quadratic from four points on, else straight; from five points on, the
// point farthest off by its uncertainty is left out while it lies more
// than three uncertainties and a channel off, at most two times.
std::optional<std::array<double, 4>>
RobustEntryOfEnergy(std::vector<double> e, std::vector<double> c, std::vector<double> u) {
    const auto weights = [&] {
        std::vector<double> w;
        for (const double v : u) {
            w.push_back(PositionWeight(v));
        }
        return w;
    };
    auto fit = FitLeastSquaresPolynomial(e, c, e.size() >= 4 ? 2 : 1, weights());
    for (int dropped = 0; fit && dropped < 2 && e.size() >= 5; ++dropped) {
        std::size_t worst = 0;
        double worstOff = -1;
        for (std::size_t i = 0; i < e.size(); ++i) {
            const double off = std::abs(c[i] - Evaluate(*fit, e[i]));
            const double score = off / std::sqrt(PositionVariance(u[i]));
            if (off > 1 && score > 3 && score > worstOff) {
                worst = i;
                worstOff = score;
            }
        }
        if (worstOff < 0) {
            break;
        }
        e.erase(e.begin() + static_cast<long>(worst));
        c.erase(c.begin() + static_cast<long>(worst));
        u.erase(u.begin() + static_cast<long>(worst));
        fit = FitLeastSquaresPolynomial(e, c, 2, weights());
    }
    return fit;
}

} // namespace

// The lines found, and those that share their peak with another line of
// the set, placed by the fits of their regions: each time from the
// calibration through the positions before, until they settle (at most
// four times). A line whose region does not fit keeps its Gaussian's
// position; a line that shares its peak is found when its region shows it
// clearly.
void PlaceInRegions(const std::vector<double>& counts, double offset,
                    const std::vector<char>& blended, std::vector<TAutoLine>& lines) {
    const std::vector<TAutoLine> searched = lines; // as the peak search left them
    for (int pass = 0; pass < 4; ++pass) {
        std::vector<double> e, c, u;
        for (const TAutoLine& l : lines) {
            if (l.Found) {
                e.push_back(l.Energy);
                c.push_back(l.Channel - offset);
                u.push_back(l.Uncertainty);
            }
        }
        if (e.size() < 2) {
            return;
        }
        const auto preliminary = RobustEntryOfEnergy(e, c, u);
        if (!preliminary) {
            return;
        }
        // The width as a scintillator's: sigma in keV as the square root of
        // the energy, by the median of the lines found.
        std::vector<double> ratio;
        for (const TAutoLine& l : lines) {
            const double slope = Slope(*preliminary, l.Energy);
            if (l.Found && slope > 0 && l.TrueWidth > 0) {
                ratio.push_back(l.TrueWidth / slope / std::sqrt(l.Energy));
            }
        }
        if (ratio.empty()) {
            return;
        }
        std::sort(ratio.begin(), ratio.end());
        const double r = ratio[ratio.size() / 2];
        const auto entryOf = [&](double energy) { return Evaluate(*preliminary, energy); };
        const auto sigmaOf = [&](double energy) {
            return r * std::sqrt(std::max(energy, 1.0)) *
                   std::max(Slope(*preliminary, energy), 1e-9);
        };
        std::vector<TAutoLine> placed = lines;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (!lines[k].Found && !blended[k]) {
                continue;
            }
            std::vector<double> others;
            for (std::size_t j = 0; j < lines.size(); ++j) {
                if (j != k) {
                    others.push_back(lines[j].Energy);
                }
            }
            const TLinePosition p =
                PositionInRegion(counts, lines[k].Energy, others, entryOf, sigmaOf);
            // A line without a peak of its own is found only while its
            // region shows it clearly.
            TAutoLine& line = placed[k];
            if (!searched[k].Found &&
                (!p.Ok || p.Significance < 5 || p.Uncertainty > 0.3 * p.Width)) {
                line = searched[k];
                continue;
            }
            if (!p.Ok) {
                continue;
            }
            if (!line.Found) {
                line.Found = true;
                line.Note.clear();
            }
            line.Channel = p.Position + offset;
            line.TrueWidth = p.Width;
            // A neighbour too close to be told apart may pull the peak by
            // a part of the distance.
            const double pull = 0.3 * p.Unresolved * Slope(*preliminary, line.Energy);
            line.Uncertainty = std::sqrt(p.Uncertainty * p.Uncertainty + pull * pull);
        }
        // Done when no line moved by more than a tenth of its uncertainty.
        bool settled = true;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            settled = settled && lines[k].Found == placed[k].Found &&
                      std::abs(lines[k].Channel - placed[k].Channel) <= 0.1 * placed[k].Uncertainty;
        }
        lines = std::move(placed);
        if (settled) {
            break;
        }
    }
}

void PositionLines(TAutoCalibrationWork& work) {
    const std::vector<TSearchPeak>& peaks = work.Result.Peaks;
    const std::vector<int>& peakOf = work.Assignment.PeakOf;
    const std::size_t lines = work.Lines.size();
    // Positions and true widths from a Gaussian on the counts (on a curved
    // background), and the widths for the resolution from one on a straight
    // background.
    work.Gaussian.assign(lines, 0);
    work.ResolutionWidth.assign(lines, 0.0);
    for (std::size_t l = 0; l < lines; ++l) {
        if (peakOf[l] < 0) {
            continue;
        }
        const TSearchPeak& peak = peaks[peakOf[l]];
        const TPeakFit fit = FitPeak(work.Counts, peak.Position, peak.Width);
        TAutoLine& line = work.Result.Lines[l];
        line.Found = true;
        line.Channel = (fit.Ok ? fit.Position : peak.Position) + work.Offset;
        line.TrueWidth = fit.Ok ? fit.Width : peak.Width;
        work.Gaussian[l] = fit.Ok;
        const TPeakFit straight = FitPeak(work.Counts, peak.Position, peak.Width, false);
        work.ResolutionWidth[l] = straight.Ok ? straight.Width : line.TrueWidth;
        // On the scale of the evaluation, on which channel j covers [j, j + 1).
        line.Channel += 0.5;
        line.Uncertainty = 0.5 * line.TrueWidth;
    }
    PlaceInRegions(work.Counts, work.Offset, work.Assignment.Blended, work.Result.Lines);
    for (std::size_t l = 0; l < lines; ++l) {
        if (work.Result.Lines[l].Found && !(work.ResolutionWidth[l] > 0)) {
            work.ResolutionWidth[l] = work.Result.Lines[l].TrueWidth;
        }
    }
}

} // namespace AutoCalibrationSteps
