// The loop that the program plays after its start-up, computed in the test
// process with the same engine calls in the same order.
#pragma once

#include <vector>

namespace rig
{
// Runs the engine part of the program's start-up in this process: FFT set-up,
// the spectrum files beside the executable, peak analysis, a first blend,
// synthesis, the band 40..2999, synthesis again, the blend of configuration 1
// at position 0; then releases the FFT resources. rand() starts over first, as
// at program start, so the random phases are the program's. Returns the 17988
// samples of sound_out. The peak table that the analysis prints is discarded.
std::vector<double> startupLoop();
} // namespace rig
