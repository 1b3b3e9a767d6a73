#include "sweep.h"

#include "render_options.h"

#include "engine/dimensions.h"

#include <algorithm>
#include <cmath>

namespace skyhum::render
{
SweepSchedule::SweepSchedule(std::vector<CueKey> keys, float defaultGain)
    : keys_(std::move(keys)), defaultGain_(defaultGain),
      frames_(std::lround(keys_.back().time * engine::sampleRate))
{
}

SweepSchedule SweepSchedule::fixed(const BlockSettings& settings, long frames)
{
    SweepSchedule schedule;
    schedule.frames_ = frames;
    schedule.fixed_ = true;
    schedule.fixedSettings_ = settings;
    return schedule;
}

BlockSettings SweepSchedule::block(long b) const
{
    if (fixed_)
        return fixedSettings_;
    const double t = static_cast<double>(b * sweepBlockFrames) / engine::sampleRate;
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

long SweepSchedule::blockOfVideoFrame(long n, int framesPerSecond) const
{
    const long block = n * engine::sampleRate / (framesPerSecond * sweepBlockFrames);
    return std::min(block, std::max(blocks() - 1, 0L));
}
} // namespace skyhum::render
