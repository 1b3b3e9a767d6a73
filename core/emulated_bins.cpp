// Copying the emulator's multipoles into the engine's bins.
#include "emulated_bins.h"

#include "engine/dimensions.h"

namespace skyhum::core
{
namespace
{
std::vector<double> onBins(const std::vector<double>& emulated)
{
    // Zero is what the bins below firstMultipole keep, since the loop never reaches them.
    std::vector<double> bins(engine::binCount, 0.0);
    // The loop's bound is binCount, not emulated.size(), so the spectrum must hold at least
    // binCount - firstMultipole values.
    for (int l = emulator::firstMultipole; l < engine::binCount; l++)
        bins[static_cast<std::size_t>(l)] = emulated[static_cast<std::size_t>(l - emulator::firstMultipole)];
    return bins;
}
} // namespace

std::vector<double> emulatedBins(emulator::Emulator& emulator, const emulator::Parameters& parameters)
{
    return onBins(emulator.spectrum(parameters));
}

std::vector<double> emulatedBins(emulator::TextbookEmulator& emulator, const emulator::TextbookParameters& parameters)
{
    return onBins(emulator.spectrum(parameters));
}
} // namespace skyhum::core
