// What a sweep plays, block by block: the program's sliders following the
// cues, moved once per audio buffer.
#pragma once

#include "cue_file.h"

#include <vector>

namespace skyhum::render
{
// Frames of one block: the program's audio buffer (audio::framesPerBuffer),
// at whose edges its controls take effect.
constexpr long sweepBlockFrames = 1024;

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

    // round(T x 5996) for the last key's time T.
    long frames() const { return frames_; }
    long blocks() const { return (frames_ + sweepBlockFrames - 1) / sweepBlockFrames; }
    // Block b starts at t = b x 1024 / 5996: the configuration of the last
    // key at or before t; the position interpolated between the keys on
    // either side, then rounded as --position rounds; the gain interpolated,
    // kept as a 32-bit float.
    BlockSettings block(long b) const;
    // The block sounding at time n / framesPerSecond, the moment a movie's
    // frame n shows (whole numbers, so that no rounding moves a frame onto
    // a neighbouring block).
    long blockOfVideoFrame(long n, int framesPerSecond) const;

private:
    SweepSchedule() = default;
    std::vector<CueKey> keys_;
    float defaultGain_ = 0.5f;
    long frames_ = 0;
    bool fixed_ = false;
    BlockSettings fixedSettings_;
};
} // namespace skyhum::render
