// Lagrange interpolation from an axis's nodes onto the multipoles.
#include "axis_interpolation.h"

#include "multipoles.h"

#include <algorithm>

namespace skyhum::emulator
{
// Picks four neighbouring nodes around a point on an ascending axis and evaluates the cubic
// through them at x = l · scale for each multipole. nodesUsed and interpolateOntoMultipoles both
// place their stencils with stencilStart, so for the same nodes and scale the range from the first
// covers what the second reads. The axis needs at least four nodes.
std::size_t stencilStart(std::size_t firstAbove, std::size_t nodeCount)
{
    const std::size_t start = firstAbove < 2 ? 0 : firstAbove - 2;
    // With 100 nodes, firstAbove = 100 gives 98, pulled back to 96, so nodes 96 to 99 serve.
    return std::min(start, nodeCount - stencilSize);
}

std::vector<double> stencilDenominators(const std::vector<double>& nodes)
{
    const std::size_t stencils = nodes.size() - (stencilSize - 1);
    std::vector<double> denominators(stencilSize * stencils);
    for (std::size_t k = 0; k < stencils; ++k)
        for (std::size_t i = 0; i < stencilSize; ++i)
        {
            double product = 1.0;
            for (std::size_t j = 0; j < stencilSize; ++j)
                if (j != i)
                    product *= nodes[k + i] - nodes[k + j];
            // Depends on the nodes alone, so one table serves every scale; the nodes must be
            // distinct.
            denominators[stencilSize * k + i] = 1.0 / product;
        }
    return denominators;
}

NodeRange nodesUsed(const std::vector<double>& nodes, double scale)
{
    const auto firstAbove = [&](double x, std::size_t from) {
        return static_cast<std::size_t>(std::lower_bound(nodes.begin() + from, nodes.end(), x) - nodes.begin());
    };
    const std::size_t lowest = stencilStart(firstAbove(firstMultipole * scale, 0), nodes.size());
    // For a positive scale x grows with l, so the two end multipoles bound the range; adding
    // stencilSize makes the end exclusive.
    const std::size_t highest = stencilStart(firstAbove(lastMultipole * scale, lowest), nodes.size()) + stencilSize;
    return {lowest, highest};
}

void interpolateOntoMultipoles(const std::vector<double>& nodes, const std::vector<double>& denominators,
                               const std::vector<double>& onAxis, std::size_t lowest, double scale,
                               std::vector<double>& spectrum)
{
    const std::size_t nodeCount = nodes.size();
    // Since x grows with l, this index only moves forward, and one pass over the nodes serves all
    // multipoles.
    std::size_t above = lowest;
    for (std::size_t i = 0; i < multipoleCount; ++i)
    {
        const double x = static_cast<double>(firstMultipole + static_cast<int>(i)) * scale;
        while (above < nodeCount && nodes[above] < x)
            ++above;
        const std::size_t start = stencilStart(above, nodeCount);
        const double d0 = x - nodes[start];
        const double d1 = x - nodes[start + 1];
        const double d2 = x - nodes[start + 2];
        const double d3 = x - nodes[start + 3];
        const double* inverse = &denominators[stencilSize * start];
        const double* y = &onAxis[start];
        // Each term omits its own node's difference: at x = nodes[start + 1], d1 is 0 and only
        // y[1] remains.
        spectrum[i] = d1 * d2 * d3 * inverse[0] * y[0] + d0 * d2 * d3 * inverse[1] * y[1]
                      + d0 * d1 * d3 * inverse[2] * y[2] + d0 * d1 * d2 * inverse[3] * y[3];
    }
}
} // namespace skyhum::emulator
