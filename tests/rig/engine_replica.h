// The program's engine, replayed in the test process: core's start-up
// sequence on the set the program reads at launch, then the band
// notification that follows it, so the loops and the peak table are the
// ones the program computes. Each replica has an engine of its own, so any
// number may live side by side.
#pragma once

#include "engine/engine.h"

#include <memory>
#include <string>
#include <vector>

namespace rig
{
class EngineReplica
{
public:
    // Runs the start-up work and the band notification that follows it.
    EngineReplica();
    EngineReplica(const EngineReplica&) = delete;
    EngineReplica& operator=(const EngineReplica&) = delete;

    // What the peak analysis printed.
    const std::string& peakTable() const { return peakTable_; }
    // The loop a blend of configuration `index` at position `x` gives. The
    // blend rewrites only the replica's own played loop, never the fifteen
    // loops it is made from, so asking leaves the replica as it was.
    std::vector<double> loop(int index, float x) const;

private:
    // 17988 atomics: too many for the stack of a test that makes a replica
    // as a temporary.
    const std::unique_ptr<skyhum::engine::PlayedLoop> played_;
    mutable skyhum::engine::Engine engine_;
    std::string peakTable_;
};
} // namespace rig
