// The render's engine: core's start-up, the controls, and the loop played.
#include "played_loop.h"

#include "core/engine_catch_up.h"
#include "core/startup.h"

namespace skyhum::render
{
engine::SynthesisSettings synthesisOf(const RenderOptions& options)
{
    return {options.bandLow, options.bandHigh, options.peakWidth};
}

// The peak table the start-up prints is no part of a render: it would land
// in the WAV bytes when they go to standard output.
RenderEngine::RenderEngine(const RenderOptions& options, const data::DataSet& set)
    : engine_(core::startEngine(set, played_, nullptr))
{
    core::ControlState controls;
    controls.configuration = options.configuration;
    controls.position = options.position;
    controls.synthesis = synthesisOf(options);
    core::applyControls(engine_, controls, played_);
}

void RenderEngine::blend(int configuration, float position)
{
    engine_.blend(configuration, position, played_);
}

float RenderEngine::played(int t, float gain) const
{
    return engine::playedSample(played_.samples[static_cast<size_t>(t)].load(std::memory_order_relaxed), gain);
}

std::vector<float> RenderEngine::loop(float gain) const
{
    std::vector<float> samples(engine::loopLength);
    for (int t = 0; t < engine::loopLength; t++)
        samples[static_cast<size_t>(t)] = played(t, gain);
    return samples;
}
} // namespace skyhum::render
