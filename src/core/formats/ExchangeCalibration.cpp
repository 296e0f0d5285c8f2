/*
 * Converts energy calibrations between two forms: the sample's cubic giving the channel of an
 * energy, and a file polynomial giving the energy of a channel index. For writing,
 * EnergiesOfChannelNumbers inverts the cubic at each channel number by Newton's method, and
 * EnergyOfChannelFit fits a quadratic or cubic in the channel index to those energies.
 * EnergyOfChannelOfEdges fits the same kind of polynomial through given edge energies. For
 * reading, ChannelOfEnergy inverts a straight line exactly; otherwise it samples points from the
 * file and fits a cubic through them with FitChannelOfEnergy. It reports the largest miss in
 * channels.
 */
#include "core/formats/ExchangeCalibration.h"

#include "core/PolynomialFit.h"
#include "core/Single.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// With an all-zero `c`, it takes at most size + 1 edges and keeps those above 0 keV, using each
// one's index as its channel. For example, edges {0, 1.5, 3.0} with size 2 give the points (1.5,
// 1) and (3.0, 2). Otherwise it evaluates `c` by Horner's rule at channels 0 to size - 1.
void FileCalibrationPoints(const TFileCalibration& c, const std::vector<double>& edges, int size,
                           std::vector<double>& energies, std::vector<double>& channels) {
    if (IsAllZero(c)) {
        const std::size_t n = std::min(edges.size(), static_cast<std::size_t>(size) + 1);
        for (std::size_t j = 0; j < n; ++j) {
            if (edges[j] > 0) {
                energies.push_back(edges[j]);
                channels.push_back(static_cast<double>(j));
            }
        }
        return;
    }
    for (int ch = 0; ch < size; ++ch) {
        energies.push_back(c[0] + ch * (c[1] + ch * (c[2] + ch * c[3])));
        channels.push_back(ch);
    }
}

} // namespace

std::optional<double> EnergyOfChannel(const TEnergyCalibration& ecal, double channel,
                                      double start) {
    const double c0 = ecal.C0, c1 = ecal.C1, c2 = ecal.C2, c3 = ecal.C3;
    double e = start;
    // Stops once a step is within a relative 1e-10 of the current energy; after 60 steps without
    // that, the root counts as not found.
    for (int step = 0; step < 60; ++step) {
        const double value = c0 + e * (c1 + e * (c2 + e * c3)) - channel;
        const double slope = c1 + e * (2 * c2 + e * 3 * c3);
        // A slope that is not above zero (NaN included) means the cubic does not rise at `e`, so
        // Newton could leave the rising branch.
        if (!(slope > 0) || !std::isfinite(value)) {
            return std::nullopt;
        }
        const double next = e - value / slope;
        if (std::abs(next - e) <= 1e-10 * (1 + std::abs(e))) {
            return next;
        }
        e = next;
    }
    return std::nullopt;
}

std::vector<double> EnergiesOfChannelNumbers(const TEnergyCalibration& ecal, int channels) {
    const int n = std::min<int>(channels, MaxChannels);
    std::vector<double> energies;
    if (n < 2 || !(ecal.C1 != 0) || !std::isfinite(ecal.C0) || !std::isfinite(ecal.C2) ||
        !std::isfinite(ecal.C3)) {
        return energies;
    }
    // Seeds channel 0 where the linear part C0 + C1*E reaches 0. For example, C0 = -2 and C1 = 0.5
    // give 4 keV. Each later channel starts from the previous answer, so the roots stay on one
    // rising branch.
    double start = (0 - static_cast<double>(ecal.C0)) / ecal.C1;
    // Runs to n inclusive, giving the n + 1 channel edges. The first failure ends the list, so a
    // shorter result marks where inversion broke.
    for (int i = 0; i <= n; ++i) {
        const std::optional<double> e = EnergyOfChannel(ecal, i, start);
        if (!e) {
            break;
        }
        energies.push_back(*e);
        start = *e;
    }
    return energies;
}

std::optional<TFileCalibration> EnergyOfChannelFit(const TEnergyCalibration& ecal, int channels,
                                                   const std::vector<double>& energies) {
    const int n = std::min<int>(channels, MaxChannels);
    if (n < 2 || energies.size() < static_cast<std::size_t>(n)) {
        return std::nullopt;
    }
    if (ecal.C2 == 0 && ecal.C3 == 0) {
        // A straight line inverts exactly.
        return TFileCalibration{-static_cast<double>(ecal.C0) / ecal.C1, 1.0 / ecal.C1, 0, 0};
    }
    // Only the first n energies are fitted, as energies of indices 0 to n - 1.
    const std::vector<double> channelEnergies(energies.begin(), energies.begin() + n);
    std::vector<double> indices(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        indices[static_cast<std::size_t>(i)] = i;
    }
    const std::optional<TFileCalibration> quadratic =
        FitLeastSquaresPolynomial(indices, channelEnergies, 2);
    // The quadratic is kept when it stays within ExchangeQuadraticTolerance channels of the
    // sample's calibration. If the cubic fit fails, a quadratic that missed is returned all the
    // same.
    if (quadratic && LargestChannelError(*quadratic, ecal, n) <= ExchangeQuadraticTolerance) {
        return quadratic;
    }
    const std::optional<TFileCalibration> cubic =
        FitLeastSquaresPolynomial(indices, channelEnergies, 3);
    return cubic ? cubic : quadratic;
}

std::optional<TFileCalibration> EnergyOfChannelOfEdges(const std::vector<double>& edges,
                                                       int channels, double& off) {
    off = 0;
    if (channels < 2 || edges.size() < static_cast<std::size_t>(channels) + 1) {
        return std::nullopt;
    }
    std::vector<double> indices;
    for (int i = 0; i <= channels; ++i) {
        indices.push_back(i);
    }
    const std::vector<double> used(edges.begin(), edges.begin() + channels + 1);
    // Measures each edge's miss in units of that channel's width. For example, 0.1 keV off on a 2
    // keV channel counts as 0.05. A zero or non-finite width makes the miss infinite.
    const auto miss = [&](const TFileCalibration& c) {
        double largest = 0;
        for (int i = 0; i < channels; ++i) {
            const auto k = static_cast<std::size_t>(i);
            const double width = used[k + 1] - used[k];
            const double d = std::abs(c[0] + i * (c[1] + i * (c[2] + i * c[3])) - used[k]) / width;
            largest =
                std::isfinite(d) ? std::max(largest, d) : std::numeric_limits<double>::infinity();
        }
        return largest;
    };
    std::optional<TFileCalibration> best;
    for (int degree = 2; degree <= 3; ++degree) {
        const std::optional<TFileCalibration> c = FitLeastSquaresPolynomial(indices, used, degree);
        // `off` holds the best fit's miss, so the cubic replaces the quadratic only when it misses
        // less.
        if (c && (!best || miss(*c) < off)) {
            best = c;
            off = miss(*c);
        }
        if (best && off <= ExchangeQuadraticTolerance) {
            break;
        }
    }
    return best;
}

QString FitChannelOfEnergy(const std::vector<double>& energies, const std::vector<double>& channels,
                           TEnergyCalibration& ecal) {
    if (energies.size() < 4) {
        return QCoreApplication::translate("Files",
                                           "a curved energy calibration needs at least 4 channels");
    }
    // Requires a strict rise between neighbouring points; NaN energies fail this test too.
    for (std::size_t k = 1; k < energies.size(); ++k) {
        if (!(energies[k] > energies[k - 1])) {
            return QCoreApplication::translate(
                "Files", "the energy calibration does not rise over the spectrum");
        }
    }
    // Energy is the fit's variable and channel its value: the inverse of the file's polynomial.
    const std::optional<std::array<double, 4>> e = FitLeastSquaresPolynomial(energies, channels, 3);
    if (!e) {
        return QCoreApplication::translate(
            "Files", "the energy calibration cannot be converted to channels");
    }
    ecal = {ToSingle((*e)[0]), ToSingle((*e)[1]), ToSingle((*e)[2]), ToSingle((*e)[3])};
    return {};
}

QString ChannelOfEnergy(const TFileCalibration& c, const std::vector<double>& edges, int size,
                        TEnergyCalibration& ecal, double& off) {
    off = 0;
    // A nonzero straight line inverts exactly. `off` is still measured, because the coefficients
    // pass through ToSingle.
    if (!IsAllZero(c) && c[2] == 0 && c[3] == 0) {
        if (c[1] == 0) {
            return QCoreApplication::translate("Files", "the energy calibration has no slope");
        }
        ecal = {ToSingle(-c[0] / c[1]), ToSingle(1 / c[1]), 0, 0};
        off = LargestChannelError(c, ecal, size);
        return {};
    }
    std::vector<double> energies;
    std::vector<double> channels;
    FileCalibrationPoints(c, edges, size, energies, channels);
    if (const QString why = FitChannelOfEnergy(energies, channels, ecal); !why.isEmpty()) {
        return why;
    }
    for (std::size_t k = 0; k < energies.size(); ++k) {
        const double e = energies[k];
        const double back =
            ecal.C0 +
            e * (ecal.C1 + e * (static_cast<double>(ecal.C2) + e * static_cast<double>(ecal.C3)));
        const double d = std::abs(back - channels[k]);
        // A NaN distance becomes infinity, since std::max would otherwise keep the previous `off`
        // and hide the NaN.
        off = std::isnan(d) ? std::numeric_limits<double>::infinity() : std::max(off, d);
    }
    return {};
}
