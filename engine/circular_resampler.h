// Band-limited resampling: of a circular loop, so that the result still
// repeats without a seam, and of a stream that starts and ends (a sweep).
#pragma once

#include <functional>
#include <vector>

namespace skyhum::engine
{
// The loop `loop` (one period of a periodic signal at `fromRate`) at
// `toRate`, through libsamplerate's best sinc converter. The result is one
// period of length loop.size() * toRate / fromRate, which must be a whole
// number. Throws std::runtime_error when the converter fails.
std::vector<float> resampleLoop(const std::vector<float>& loop, int fromRate, int toRate);

// `samples` at `toRate` as one stream through the same converter: silence
// before and after, no wrapping. The result has round(size x toRate /
// fromRate) samples. `progress`, when given, hears the share done (0..1)
// now and then. Throws std::runtime_error when the converter fails.
std::vector<float> resampleStream(const std::vector<float>& samples, int fromRate, int toRate,
                                  const std::function<void(double)>& progress = {});
} // namespace skyhum::engine
