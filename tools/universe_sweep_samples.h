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
// The samples of the sweep at 5996 per second: each block the universe's
// loop for its knobs (`voice` with `settings`), read from the play position
// on around the loop, times its gain; its first frames crossfade from the
// previous block's loop at the same play position, for as long as the
// program fades a knob's change (core::knobCrossfadeMilliseconds, 120
// frames), counted as engine::crossfaded counts them from frame 0 (the
// previous loop alone). A block whose
// universe stands where the previous block's stood plays on without a
// crossfade, so that a held universe plays its loop exactly; the play
// position moves on by the block's length.
std::vector<float> renderUniverseSweep(core::UniverseVoice& voice, const engine::SynthesisSettings& settings,
                                       const UniverseSweep& sweep);
} // namespace skyhum::render
