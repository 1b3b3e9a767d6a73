// The samples of a sweep of one universe: the universe's loop made again
// for each block, as the program remakes it while its knobs move, and
// crossfaded where it changes.
#pragma once

#include "universe_sweep.h"

#include "core/universe_voice.h"
#include "engine/engine.h"

#include <vector>

namespace skyhum::render
{
// Frames of the crossfade at the start of a block whose loop changed: 20 ms
// at 5996 frames per second, long enough that the change makes no click and
// short against a block.
constexpr int universeSweepFadeFrames = 120;

// The samples of the sweep at 5996 per second: each block the universe's
// loop for its knobs (`voice` with `settings`), read from the play position
// on around the loop, times its gain; its first 120 frames crossfade from
// the previous block's loop at the same play position, as engine::crossfaded
// counts them from frame 0 (the previous loop alone). A block whose
// universe stands where the previous block's stood plays on without a
// crossfade, so that a held universe plays its loop exactly; the play
// position moves on by the block's length.
std::vector<float> renderUniverseSweep(core::UniverseVoice& voice, const engine::SynthesisSettings& settings,
                                       const UniverseSweep& sweep);
} // namespace skyhum::render
