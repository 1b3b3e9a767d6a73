// From values on an emulator's axis x = l · scale back to the multipoles:
// which nodes a universe's multipoles reach, and four-node Lagrange
// interpolation at each multipole, the way the trainers'
// multipole_axis.lagrange does it. Both emulators share it, so that one
// rule draws every peak.
#pragma once

#include <cstddef>
#include <vector>

namespace skyhum::emulator
{
constexpr std::size_t stencilSize = 4;

// The first node of the four that interpolate at x, given the first node
// at or above x: two below x, two above, pulled in at the axis's ends.
std::size_t stencilStart(std::size_t firstAbove, std::size_t nodeCount);

// 1 / Π_{j≠i} (x_{k+i} − x_{k+j}) for the stencil starting at node k, at
// [stencilSize k + i].
std::vector<double> stencilDenominators(const std::vector<double>& nodes);

// The nodes [lowest, highest) that the stencils of l = first..last
// multipoles at x = l · scale use.
struct NodeRange
{
    std::size_t lowest;
    std::size_t highest;
};
NodeRange nodesUsed(const std::vector<double>& nodes, double scale);

// spectrum[l − first] for every multipole from the values at the nodes
// (only those of nodesUsed are read).
void interpolateOntoMultipoles(const std::vector<double>& nodes, const std::vector<double>& denominators,
                               const std::vector<double>& onAxis, std::size_t lowest, double scale,
                               std::vector<double>& spectrum);
} // namespace skyhum::emulator
