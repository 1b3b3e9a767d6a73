// How a synthesis pass joins a model's six windowed segments into its loop,
// inside the engine only: one place, so that every maker of a loop adds the
// same two samples for each of its samples.
#pragma once

#include "dimensions.h"

#include <array>

namespace skyhum::engine
{
using SegmentSamples = std::array<const double*, segmentCount>; // transformLength samples each

// Writes loopLength samples to `loop`. The second half of the previous
// segment (segment 5 for the first) overlaps the first half of each one:
// the loop is circular.
inline void overlapAdd(const SegmentSamples& segments, double* loop)
{
    for (int j = 0; j < segmentCount; j++)
    {
        const int p = j >= 1 ? j - 1 : segmentCount - 1;
        const double* const first = segments[static_cast<std::size_t>(j)];
        const double* const second = segments[static_cast<std::size_t>(p)] + hop;
        double* const out = loop + j * hop;
        for (int t = 0; t < hop; t++)
            out[t] = first[t] + second[t];
    }
}
} // namespace skyhum::engine
