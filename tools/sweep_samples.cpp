// A sweep's samples, block by block, from the render's engine.
#include "sweep_samples.h"

namespace skyhum::render
{
std::vector<float> renderSweep(RenderEngine& engine, const SweepSchedule& schedule)
{
    std::vector<float> samples;
    const SweepClock& clock = schedule.clock();
    samples.reserve(static_cast<size_t>(clock.frames()));
    // Carried over from block to block, so that a new blend enters the loop at the point where the
    // last one left off, not at its start.
    int playPosition = 0;
    for (long b = 0; b < clock.blocks(); b++)
    {
        const BlockSettings settings = schedule.block(b);
        // Comes before the block's samples are read, as played() is given only a position and a
        // gain.
        engine.blend(settings.configuration, settings.position);
        for (long f = 0; f < clock.lengthOf(b); f++)
        {
            samples.push_back(engine.played(playPosition, settings.gain));
            if (++playPosition == engine::loopLength)
                playPosition = 0;
        }
    }
    return samples;
}
} // namespace skyhum::render
