// How a sweep's frames fall into blocks, whatever its keys move: the
// program's controls take effect at the edges of its audio buffers.
#pragma once

#include "audio/buffer_frames.h"

namespace skyhum::render
{
// Frames of one block: the program's audio buffer at its default size, at
// whose edges its controls take effect. One number, read from the output,
// not a second that happens to agree with it.
constexpr long sweepBlockFrames = static_cast<long>(audio::framesPerBuffer);

class SweepClock
{
public:
    explicit SweepClock(long frames = 0) : frames_(frames) {}
    // round(T x 5996) frames for a last key at T.
    static SweepClock lasting(double seconds);

    long frames() const { return frames_; }
    long blocks() const { return (frames_ + sweepBlockFrames - 1) / sweepBlockFrames; }
    // Block b starts at t = b x 1024 / 5996 s.
    double startOf(long b) const;
    // 1024 frames, but the last block may be shorter.
    long lengthOf(long b) const;
    // The block sounding at time n / framesPerSecond, the moment a movie's
    // frame n shows (whole numbers, so that no rounding moves a frame onto
    // a neighbouring block).
    long blockOfVideoFrame(long n, int framesPerSecond) const;

private:
    long frames_;
};
} // namespace skyhum::render
