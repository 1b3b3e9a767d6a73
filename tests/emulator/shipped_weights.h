// The shipped weights as the programs find them: beside the test
// executables in a build tree, where CMake copies them.
#pragma once

#include "data/data_location.h"
#include "emulator/weights.h"

namespace skyhum::emulator::testing
{
inline Weights shippedWeights()
{
    return Weights::fromFirstFound(data::shippedPathCandidates(data::executableFolder(), shippedWeightsPath));
}
} // namespace skyhum::emulator::testing
