// The energy calibration of spectrum exchange files in both directions: the
// sample's channel-of-energy calibration (ECal) as the energy of the channel
// for the writers, and a file's energies of the channels as ECal for the
// import, on the one least-squares polynomial (core/PolynomialFit). Within
// ExchangeQuadraticTolerance a quadratic is preferred to a cubic; a result
// that misses by more than ExchangeCalibrationTolerance is taken all the
// same, with a note.
#pragma once

#include "core/SpectrumTextFile.h"
#include "core/sample_types.h"

#include <QString>

#include <optional>
#include <vector>

// Channels: a quadratic that stays this close is written instead of a cubic.
inline constexpr double ExchangeQuadraticTolerance = 0.05;
// Channels: a calibration converted less closely than this is named in a note.
inline constexpr double ExchangeCalibrationTolerance = 0.1;

// The energy (keV) at which the calibration channel = C0 + C1*E + C2*E^2 +
// C3*E^3 reaches `channel`, by Newton's method from the straight line's
// answer; std::nullopt when it does not converge on a rising stretch.
std::optional<double> EnergyOfChannel(const TEnergyCalibration& ecal, double channel, double start);

// The energies (keV) at which `ecal` reaches channel numbers 0 to `channels`
// (at most MaxChannels), or as far as it can be inverted: fewer values when it
// cannot be inverted over every channel.
std::vector<double> EnergiesOfChannelNumbers(const TEnergyCalibration& ecal, int channels);

// The energy of array index i as a polynomial of i: a quadratic when it
// stays within a twentieth of a channel of the sample's calibration over the
// spectrum, otherwise a cubic; std::nullopt when the calibration cannot be
// inverted over every channel. `energies` are those of
// EnergiesOfChannelNumbers.
std::optional<TFileCalibration> EnergyOfChannelFit(const TEnergyCalibration& ecal, int channels,
                                                   const std::vector<double>& energies);

// The energy of the channel as a polynomial through the channel edges
// `edges` (keV, edge i where channel i starts) of `channels` channels: a
// quadratic when it stays within a twentieth of a channel of every edge,
// otherwise a cubic. `off` is the largest distance in channels.
std::optional<TFileCalibration> EnergyOfChannelOfEdges(const std::vector<double>& edges,
                                                       int channels, double& off);

// The cubic channel-of-energy calibration through the points (energies[k],
// channels[k]) by least squares; the energy must rise from point to point.
// Returns the reason when it cannot be fitted.
QString FitChannelOfEnergy(const std::vector<double>& energies, const std::vector<double>& channels,
                           TEnergyCalibration& ecal);

// Turns a file's energy calibration into the channel-of-energy calibration:
// a straight line exactly, otherwise a least-squares cubic through the
// points of the file: the polynomial `c`'s energies of channels 0 to
// size - 1, or, when `c` is all zero, the energies `edges` of channel edges
// 0 to size that lie above 0 keV. `off` is the largest distance in
// channels between a point and the result. Returns the reason when it
// cannot be converted.
QString ChannelOfEnergy(const TFileCalibration& c, const std::vector<double>& edges, int size,
                        TEnergyCalibration& ecal, double& off);
