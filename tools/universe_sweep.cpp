#include "universe_sweep.h"

#include <algorithm>

namespace skyhum::render
{
namespace
{
// A track's value at t: between the two given on either side of t, the
// first's before it and the last's after it.
double valueAt(const SweepTrack& track, double t)
{
    if (t <= track.front().first)
        return track.front().second;
    if (t >= track.back().first)
        return track.back().second;
    const auto after = std::upper_bound(track.begin(), track.end(), t,
                                        [](double time, const auto& given) { return time < given.first; });
    const auto& [fromTime, from] = *(after - 1);
    const auto& [toTime, to] = *after;
    const double share = (t - fromTime) / (toTime - fromTime);
    return from + (to - from) * share;
}
} // namespace

UniverseSweep::UniverseSweep(const std::vector<UniverseCueKey>& keys, const core::UniversePoint& point,
                             float defaultGain)
    : point_(point), defaultGain_(defaultGain), clock_(SweepClock::lasting(keys.back().time))
{
    for (const UniverseCueKey& key : keys)
    {
        for (std::size_t knob = 0; knob < core::universeKnobCount; knob++)
            if (key.knobs[knob])
                knobs_[knob].emplace_back(key.time, *key.knobs[knob]);
        if (key.gain)
            gain_.emplace_back(key.time, *key.gain);
    }
}

UniverseBlock UniverseSweep::block(long b) const
{
    const double t = clock_.startOf(b);
    UniverseBlock block;
    block.parameters = point_;
    // Twice: a textbook knob stops where the others leave Ω_m its least, so
    // one turned before the other moved may have stopped short; the second
    // turn reaches every value the others allow (in the ΛCDM box it changes
    // nothing).
    for (int turn = 0; turn < 2; turn++)
        for (std::size_t knob = 0; knob < core::universeKnobCount; knob++)
            if (!knobs_[knob].empty())
                block.parameters = core::withKnob(block.parameters, knob, valueAt(knobs_[knob], t));
    block.gain = gain_.empty() ? defaultGain_ : static_cast<float>(valueAt(gain_, t));
    return block;
}
} // namespace skyhum::render
