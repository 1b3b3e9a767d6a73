// Compares a recording with the loop a program is expected to play.
//
// A program plays its loop as float(gain * loop[position]) on every channel,
// position running 0, 1, ..., N-1, 0, ... A recording holds stretches of
// that ("runs", one per stream that played), with or without silence
// between them, and may lack the first frames of a run. For each run this
// finds the loop position of its first recorded frame and counts, sample for
// sample, where the recording differs from the loop continued from there.
//
// A sound server whose client is starved of CPU plays silence until the
// client catches up, and the sound then resumes at exactly the loop position
// where it paused. Such a dropout belongs to the run: it is counted on its
// own, not as mismatching samples, and the loop goes on from where it paused.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace rig
{
struct LoopRun
{
    std::size_t firstFrame = 0;    // index of the run's first frame in the recording
    std::size_t frames = 0;        // frames in the run, first to last non-silent frame
    int loopStart = -1;            // loop position of the first frame; -1: none found
    std::size_t mismatches = 0;    // samples that differ from float(gain * loop[position])
    std::size_t unequalFrames = 0; // frames whose channels do not all hold the same value
    std::size_t dropouts = 0;      // silences after which the loop resumed where it paused
    std::size_t droppedFrames = 0; // silent frames of those dropouts (included in `frames`)
    std::size_t loopLength = 0;

    // The loop position that follows the run's last frame.
    int loopEnd() const;
    // Every sounding frame is the loop at its position. Dropouts do not
    // count against this: they are the sound server's, not the player's.
    bool exact() const { return loopStart >= 0 && mismatches == 0 && unequalFrames == 0; }
    std::string describe() const;
};

// Splits the interleaved recording into runs and matches each against the
// loop. A run starts at a sounding frame and ends at its last sounding frame
// before `minimumGap` silent frames (all channels exactly 0), before the end
// of the recording, or before the recording leaves the loop's course for good
// (a new stream that starts elsewhere without a silence in between). A
// silence of any length after which the loop resumes at the position that
// follows the last sounding frame is a dropout inside the run; a new run
// starts only where the position jumps. A single wrong frame inside a run is
// counted, not taken for the start of a new run.
std::vector<LoopRun> findLoopRuns(const std::vector<float>& interleaved, int channels,
                                  const std::vector<double>& loop, double gain,
                                  std::size_t minimumGap = 8);

// The loop position `steps` after `from`, in a loop of `length` samples.
int loopPosition(long long from, long long steps, std::size_t length);
} // namespace rig
