// The program's engine, replayed in the test process: the same calls in the
// same order as the program's start-up, with the engine's generator started
// over, so the
// loops and the peak table are the ones the program computes.
#pragma once

#include <string>
#include <vector>

namespace rig
{
class EngineReplica
{
public:
    // Runs the start-up work and the band notification that follows it.
    // The engine is process-wide: one replica at a time.
    EngineReplica();
    ~EngineReplica(); // releases the FFT resources
    EngineReplica(const EngineReplica&) = delete;
    EngineReplica& operator=(const EngineReplica&) = delete;

    // What the peak analysis printed.
    const std::string& peakTable() const { return peakTable_; }
    // The loop a blend of configuration `index` at position `x` gives.
    std::vector<double> loop(int index, float x) const;

private:
    std::string peakTable_;
};
} // namespace rig
