#include "sweep.h"

#include "render_options.h"

#include <algorithm>

namespace skyhum::render
{
SweepSchedule::SweepSchedule(std::vector<CueKey> keys, float defaultGain)
    : keys_(std::move(keys)), defaultGain_(defaultGain),
      clock_(SweepClock::lasting(keys_.back().time))
{
}

SweepSchedule SweepSchedule::fixed(const BlockSettings& settings, long frames)
{
    SweepSchedule schedule;
    schedule.clock_ = SweepClock(frames);
    schedule.fixed_ = true;
    schedule.fixedSettings_ = settings;
    return schedule;
}

BlockSettings SweepSchedule::block(long b) const
{
    if (fixed_)
        return fixedSettings_;
    const double t = clock_.startOf(b);
    // The last key at or before t; the first key is at 0, so there is one.
    const auto after = std::upper_bound(keys_.begin(), keys_.end(), t,
                                        [](double time, const CueKey& key) { return time < key.time; });
    const CueKey& from = *(after - 1);
    BlockSettings settings;
    settings.configuration = from.configuration;
    if (after == keys_.end())
    {
        // Only the rounding of the length can put a block past the last key.
        settings.position = snapPosition(from.position);
        settings.gain = from.gain ? static_cast<float>(*from.gain) : defaultGain_;
        return settings;
    }
    const CueKey& to = *after;
    const double share = (t - from.time) / (to.time - from.time);
    settings.position = snapPosition(from.position + (to.position - from.position) * share);
    settings.gain = from.gain ? static_cast<float>(*from.gain + (*to.gain - *from.gain) * share) : defaultGain_;
    return settings;
}
} // namespace skyhum::render
