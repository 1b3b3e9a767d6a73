// A sweep's samples, block by block, from the render's engine.
#include "sweep_samples.h"

#include <algorithm>

namespace skyhum::render
{
std::vector<float> renderSweep(RenderEngine& engine, const SweepSchedule& schedule)
{
    std::vector<float> samples;
    samples.reserve(static_cast<size_t>(schedule.frames()));
    int playPosition = 0;
    for (long b = 0; b < schedule.blocks(); b++)
    {
        const BlockSettings settings = schedule.block(b);
        engine.blend(settings.configuration, settings.position);
        const long length = std::min(sweepBlockFrames, schedule.frames() - b * sweepBlockFrames);
        for (long f = 0; f < length; f++)
        {
            samples.push_back(engine.played(playPosition, settings.gain));
            if (++playPosition == engine::loopLength)
                playPosition = 0;
        }
    }
    return samples;
}
} // namespace skyhum::render
