#include "engine_replica.h"

#include "core/engine_catch_up.h"
#include "core/startup.h"

namespace rig
{
EngineReplica::EngineReplica()
    : played_(std::make_unique<skyhum::engine::PlayedLoop>()),
      engine_(skyhum::core::startEngine(skyhum::core::readSetToPlay({}), *played_, nullptr)),
      peakTable_(skyhum::engine::peakTableText(engine_.peaks()))
{
    // The band notification queued by the start-up: the controls where they
    // stand once the program is up.
    skyhum::core::applyControls(engine_, skyhum::core::ControlState{}, *played_);
}

std::vector<double> EngineReplica::loop(int index, float x) const
{
    engine_.blend(index, x, *played_);
    std::vector<double> samples(played_->samples.size());
    for (size_t t = 0; t < samples.size(); t++)
        samples[t] = played_->samples[t].load(std::memory_order_relaxed);
    return samples;
}
} // namespace rig
