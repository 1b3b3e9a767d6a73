/*
 * Converts between a sweep's seconds, audio frames, blocks and movie frames, all from one frame
 * count.
 */
#include "sweep_clock.h"

#include "engine/dimensions.h"

#include <algorithm>
#include <cmath>

namespace skyhum::render
{
SweepClock SweepClock::lasting(double seconds)
{
    return SweepClock(std::lround(seconds * engine::sampleRate));
}

double SweepClock::startOf(long b) const
{
    return static_cast<double>(b * sweepBlockFrames) / engine::sampleRate;
}

long SweepClock::lengthOf(long b) const
{
    return std::min(sweepBlockFrames, frames_ - b * sweepBlockFrames);
}

long SweepClock::blockOfVideoFrame(long n, int framesPerSecond) const
{
    // At 25 movie frames per second, frame 25 gives 25 * 5996 / (25 * 1024) = 5.86, cut to block
    // 5.
    const long block = n * engine::sampleRate / (framesPerSecond * sweepBlockFrames);
    return std::min(block, std::max(blocks() - 1, 0L));
}
} // namespace skyhum::render
