// Computing a textbook universe's spectrum from the weights: what the
// trainer's textbook_fit.predict and textbook_axis.from_grid do, for one
// universe, over the nodes its multipoles reach.
#include "textbook_emulator.h"

#include "acoustic_scale.h"
#include "axis_interpolation.h"
#include "emulator.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace skyhum::emulator
{
namespace
{
constexpr double cmbTemperatureSquared = cmbTemperatureMicroKelvin * cmbTemperatureMicroKelvin;
} // namespace

TextbookEmulator::TextbookEmulator(TextbookWeights weights)
    : weights_(std::move(weights)),
      radial_(weights_.modelCount()),
      components_(weights_.mostComponents()),
      bandValues_(weights_.mostBandNodes()),
      onAxis_(weights_.nodes().size()),
      spectrum_(multipoleCount)
{
}

const std::vector<double>& TextbookEmulator::spectrum(const TextbookParameters& parameters)
{
    requireInsideTextbookBox(parameters);

    // Where the universe sits: the early universe's densities and the
    // acoustic scale that projects it onto the sky.
    const double hubbleSquared = textbookHubble * textbookHubble;
    const double omegaM = parameters.omegaM() * hubbleSquared;
    const double omegaB = parameters.baryonFraction * omegaM;
    const double acoustic = acousticScale(omegaB, omegaM - omegaB, textbookHubble, textbookRelativistic,
                                          parameters.omegaK * hubbleSquared);
    const auto& scales = weights_.coordinateScales();
    const std::array<double, textbookCoordinateCount> point = {
        std::log(omegaM) * scales[0], std::log(omegaB) * scales[1], std::log(acoustic) * scales[2]};

    // r³ to every training universe, once for all bands: a band's
    // universes are the first of the list.
    const auto& centres = weights_.centres();
    for (std::size_t i = 0; i < radial_.size(); ++i)
    {
        const double* centre = &centres[textbookCoordinateCount * i];
        const double d0 = point[0] - centre[0];
        const double d1 = point[1] - centre[1];
        const double d2 = point[2] - centre[2];
        const double distance = std::sqrt(d0 * d0 + d1 * d1 + d2 * d2);
        radial_[i] = distance * distance * distance;
    }

    const auto& nodes = weights_.nodes();
    const double scale = weights_.scaleReference() / acoustic;
    const auto [lowest, highest] = nodesUsed(nodes, scale);
    std::fill(onAxis_.begin() + lowest, onAxis_.begin() + highest, 0.0);
    for (const auto& band : weights_.bands())
    {
        const std::size_t from = std::max(band.firstNode, lowest);
        const std::size_t to = std::min(band.firstNode + band.nodeCount, highest);
        if (from >= to)
            continue;
        const std::size_t count = band.components;
        for (std::size_t c = 0; c < count; ++c)
            components_[c] = band.polynomial[c];
        for (std::size_t d = 0; d < textbookCoordinateCount; ++d)
        {
            const double* row = &band.polynomial[(d + 1) * count];
            for (std::size_t c = 0; c < count; ++c)
                components_[c] += point[d] * row[c];
        }
        for (std::size_t i = 0; i < band.models; ++i)
        {
            const double weight = radial_[i];
            const double* row = &band.radial[i * count];
            for (std::size_t c = 0; c < count; ++c)
                components_[c] += weight * row[c];
        }
        // ln D over the part of the band this universe reaches, then its
        // share into the axis.
        const std::size_t offset = from - band.firstNode;
        const std::size_t length = to - from;
        std::copy(band.mean.begin() + offset, band.mean.begin() + offset + length, bandValues_.begin());
        for (std::size_t c = 0; c < count; ++c)
        {
            const double weight = components_[c];
            const double* row = &band.basis[c * band.nodeCount + offset];
            for (std::size_t n = 0; n < length; ++n)
                bandValues_[n] += weight * row[n];
        }
        for (std::size_t n = 0; n < length; ++n)
            onAxis_[from + n] += band.blend[offset + n] * bandValues_[n];
    }
    for (std::size_t n = lowest; n < highest; ++n)
        onAxis_[n] = cmbTemperatureSquared * std::exp(onAxis_[n]);

    interpolateOntoMultipoles(nodes, weights_.stencilDenominators(), onAxis_, lowest, scale, spectrum_);
    return spectrum_;
}
} // namespace skyhum::emulator
