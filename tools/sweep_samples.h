// The samples of a sweep: the render's engine blended block by block as the
// program's sliders would move while following the cues.
#pragma once

#include "played_loop.h"
#include "sweep.h"

#include <vector>

namespace skyhum::render
{
// The samples of a sweep at 5996 per second, as the program would play
// them while its sliders followed the schedule: each block the blend for
// its settings, read from the play position on around the loop, times its
// gain; the play position moves on by the block's length.
std::vector<float> renderSweep(RenderEngine& engine, const SweepSchedule& schedule);
} // namespace skyhum::render
