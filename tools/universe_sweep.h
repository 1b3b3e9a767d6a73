// What a sweep of one universe plays, block by block: the universe's knobs
// following the cues, moved once per audio buffer as the program's sliders
// are in a sweep of a set.
#pragma once

#include "sweep_clock.h"
#include "universe_cues.h"

#include "core/universe_point.h"

#include <array>
#include <utility>
#include <vector>

namespace skyhum::render
{
// A value that some keys give, as (time, value), the times rising.
using SweepTrack = std::vector<std::pair<double, double>>;

// The universe and the gain during one block.
struct UniverseBlock
{
    core::UniversePoint parameters;
    float gain = 0.5f;
};

class UniverseSweep
{
public:
    // `keys` as parseUniverseCues returns them; `point` (--universe) for the
    // knobs no key names, `defaultGain` (--gain) when no key gives a gain.
    UniverseSweep(const std::vector<UniverseCueKey>& keys, const core::UniversePoint& point, float defaultGain);

    const SweepClock& clock() const { return clock_; }
    // Block b, from the clock's t on: each knob that keys name interpolated
    // between the two of them on either side of t (in the knob's unit), and
    // held at the first's value before it and the last's after it; a knob
    // no key names stays at the point's value. The gain likewise, kept as a
    // 32-bit float.
    UniverseBlock block(long b) const;

private:
    core::UniversePoint point_;
    std::array<SweepTrack, core::universeKnobCount> knobs_;
    SweepTrack gain_;
    float defaultGain_;
    SweepClock clock_;
};
} // namespace skyhum::render
