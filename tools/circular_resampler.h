// Band-limited resampling of a circular loop, so that the result still
// repeats without a seam.
#pragma once

#include <vector>

namespace skyhum::render
{
// The loop `loop` (one period of a periodic signal at `fromRate`) at
// `toRate`, through libsamplerate's best sinc converter. The result is one
// period of length loop.size() * toRate / fromRate, which must be a whole
// number. Throws std::runtime_error when the converter fails.
std::vector<float> resampleLoop(const std::vector<float>& loop, int fromRate, int toRate);
} // namespace skyhum::render
