// Loudness by EBU R128 (libebur128): a file's integrated loudness and true
// peak, measured on the samples as they go into it, at its own rate, and a
// sound scaled to a loudness asked for. No limiter: a loudness that would
// lift the true peak above the ceiling is refused, so the sound keeps the
// spectrum's shape.
#pragma once

#include <vector>

namespace skyhum::render
{
// What --loudness allows, in LUFS, and the true peak no file may pass.
constexpr double quietestLoudness = -60.0;
constexpr double loudestLoudness = -5.0;
constexpr double truePeakCeiling = -1.0; // dBFS

struct Loudness
{
    double integrated; // LUFS; -infinity for silence
    double truePeak;   // dBFS; -infinity for silence
};

// The loudness of a stereo file with `samples` on both channels, written
// `repeats` times one after another, at `rate` frames per second.
Loudness measureLoudness(const std::vector<float>& samples, int repeats, int rate);

// Scales `samples` (written `repeats` times at `rate`) so that the file
// measures `target` LUFS. Throws UsageError, one line, for a silent sound
// or when the true peak would pass the ceiling; that one names the most
// loudness the sound allows.
void scaleToLoudness(std::vector<float>& samples, int repeats, int rate, double target);
} // namespace skyhum::render
