// What a sweep plays, block by block: the program's sliders following the
// cues, moved once per audio buffer.
#pragma once

#include "cue_file.h"
#include "sweep_clock.h"

#include <vector>

namespace skyhum::render
{
// The controls during one block.
struct BlockSettings
{
    int configuration = 1;
    float position = 0.0f; // on the slider's 0.001 grid
    float gain = 0.5f;
};

class SweepSchedule
{
public:
    // `keys` as parseCues returns them; `defaultGain` (--gain) for keys
    // that give none.
    SweepSchedule(std::vector<CueKey> keys, float defaultGain);
    // A schedule that holds one setting for `frames` frames.
    static SweepSchedule fixed(const BlockSettings& settings, long frames);

    const SweepClock& clock() const { return clock_; }
    // Block b, from the clock's t on: the configuration of the last key at
    // or before t; the position interpolated between the keys on either
    // side, then rounded as --position rounds; the gain interpolated, kept
    // as a 32-bit float.
    BlockSettings block(long b) const;

private:
    SweepSchedule() = default;
    std::vector<CueKey> keys_;
    float defaultGain_ = 0.5f;
    SweepClock clock_;
    bool fixed_ = false;
    BlockSettings fixedSettings_;
};
} // namespace skyhum::render
