// Copying the emulator's multipoles into the engine's bins.
#include "emulated_bins.h"

#include "engine/dimensions.h"

namespace skyhum::core
{
std::vector<double> emulatedBins(emulator::Emulator& emulator, const emulator::Parameters& parameters)
{
    const std::vector<double>& emulated = emulator.spectrum(parameters);
    std::vector<double> bins(engine::binCount, 0.0);
    for (int l = emulator::firstMultipole; l < engine::binCount; l++)
        bins[static_cast<std::size_t>(l)] = emulated[static_cast<std::size_t>(l - emulator::firstMultipole)];
    return bins;
}
} // namespace skyhum::core
