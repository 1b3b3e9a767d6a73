// Computing a spectrum from the weights: the inverse of what the trainer
// (emulator/training/multipole_axis.py) does to CLASS's spectra, step for
// step as its from_grid does it.
#include "emulator.h"

#include "acoustic_scale.h"
#include "axis_interpolation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace skyhum::emulator
{
namespace
{
constexpr double cmbTemperatureSquared = cmbTemperatureMicroKelvin * cmbTemperatureMicroKelvin;
void fillSpectrum(const Weights& weights, const Parameters& parameters, std::vector<double>& terms,
                  std::vector<double>& components, std::vector<double>& onAxis, std::vector<double>& spectrum)
{
    requireInsideBox(parameters);

    // The polynomial's terms in the parameters scaled to [-1, 1].
    const auto values = parameters.values();
    std::array<double, parameterCount> scaled{};
    for (std::size_t i = 0; i < parameterCount; ++i)
        scaled[i] = 2.0 * (values[i] - box[i].lower) / (box[i].upper - box[i].lower) - 1.0;
    const auto& polynomial = weights.terms();
    terms[0] = 1.0;
    for (std::size_t k = 1; k < polynomial.size(); ++k)
        terms[k] = terms[polynomial.parent[k]] * scaled[polynomial.variable[k]];

    // The components.
    const std::size_t componentCount = weights.componentCount();
    const auto& termCoefficients = weights.termCoefficients();
    std::fill(components.begin(), components.end(), 0.0);
    for (std::size_t k = 0; k < polynomial.size(); ++k)
    {
        const double* row = &termCoefficients[k * componentCount];
        for (std::size_t c = 0; c < componentCount; ++c)
            components[c] += terms[k] * row[c];
    }

    // The spectrum on the axis, over the nodes this universe's multipoles
    // reach, with the amplitude, damping and tilt put back: the tilt's
    // ln(l / pivot) is ln x − ln(scale · pivot) there. The exponential is
    // taken at the nodes, a third as many as the multipoles.
    const auto& nodes = weights.nodes();
    const std::size_t nodeCount = nodes.size();
    const double scale = weights.scaleReference()
                         / acousticScale(parameters.omegaB, parameters.omegaCdm, parameters.h, parameters.nUr);
    const auto [lowest, highest] = nodesUsed(nodes, scale);
    const auto& mean = weights.mean();
    const auto& basis = weights.basis();
    std::copy(mean.begin() + lowest, mean.begin() + highest, onAxis.begin() + lowest);
    for (std::size_t c = 0; c < componentCount; ++c)
    {
        const double weight = components[c];
        const double* row = &basis[c * nodeCount];
        for (std::size_t n = lowest; n < highest; ++n)
            onAxis[n] += weight * row[n];
    }
    const double tilt = parameters.nS - 1.0;
    const double offset = parameters.lnAs - weights.amplitudeReference() - 2.0 * parameters.tauReio
                          - tilt * std::log(scale * weights.pivot());
    const auto& logNodes = weights.logNodes();
    for (std::size_t n = lowest; n < highest; ++n)
        onAxis[n] = cmbTemperatureSquared * std::exp(onAxis[n] + offset + tilt * logNodes[n]);

    // Back onto the multipoles: four-node Lagrange interpolation at
    // x = l * scale.
    interpolateOntoMultipoles(nodes, weights.stencilDenominators(), onAxis, lowest, scale, spectrum);
}
} // namespace

Emulator::Emulator(Weights weights)
    : weights_(std::move(weights)),
      terms_(weights_.terms().size()),
      components_(weights_.componentCount()),
      onAxis_(weights_.nodeCount()),
      spectrum_(multipoleCount)
{
}

const std::vector<double>& Emulator::spectrum(const Parameters& parameters)
{
    fillSpectrum(weights_, parameters, terms_, components_, onAxis_, spectrum_);
    return spectrum_;
}

std::vector<double> emulate(const Weights& weights, const Parameters& parameters)
{
    std::vector<double> terms(weights.terms().size());
    std::vector<double> components(weights.componentCount());
    std::vector<double> onAxis(weights.nodeCount());
    std::vector<double> spectrum(multipoleCount);
    fillSpectrum(weights, parameters, terms, components, onAxis, spectrum);
    return spectrum;
}
} // namespace skyhum::emulator
