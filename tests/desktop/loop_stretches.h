// Finding loops in a recording of the program: where each plays sample for
// sample, and what the sound did where one gave way to the next.
#pragma once

#include <cstddef>
#include <vector>

// The largest step between neighbouring samples of a loop, played as a
// circle.
double largestStep(const std::vector<double>& loop);

// Frames `first` to `last` of a recording where a loop plays sample for
// sample.
struct Stretch
{
    std::size_t first;
    std::size_t last;
};

// Where the recording plays `loop` sample for sample for a sixth of a
// second or more. A stretch starts wherever 16 frames follow the loop from
// some position and lasts while the loop goes on; a silent frame (a
// dropout) pauses it.
std::vector<Stretch> stretchesOf(const std::vector<float>& recording, int channels, const std::vector<double>& loop);

// What the sound did between the last frame of one loop and the first of
// the next: how many sounding frames neither loop's own (a dropout's
// silence is the sound server's, not the program's), and the largest step
// between neighbouring sounding frames from the old loop's last to the new
// one's first.
struct Change
{
    std::size_t framesBetween = 0;
    double largestStep = 0.0;
};

Change changeBetween(const std::vector<float>& recording, int channels, const Stretch& from, const Stretch& to);
