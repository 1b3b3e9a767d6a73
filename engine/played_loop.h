// The loop the audio callback plays, and how it plays one sample of it: all
// the output needs of the engine, without its FFT library.
#pragma once

#include "dimensions.h"

#include <array>
#include <atomic>

namespace skyhum::engine
{
// One loop the callback may play. Its samples are written only while the
// callback does not read it (the hand-over in audio/ sees to that); relaxed
// atomics keep the hand-over free of data races and cost nothing on the
// platforms we target.
struct PlayedLoop
{
    PlayedLoop();
    std::array<std::atomic<double>, loopLength> samples;
};

// One sample as the audio callback plays it: the gain widened to double,
// the product narrowed to float.
inline float playedSample(double sample, float gain)
{
    return static_cast<float>(static_cast<double>(gain) * sample);
}
} // namespace skyhum::engine
