// The emulator's weights file, and one spectrum from weights it accepts.
#include "fuzz_input.h"

#include "emulator/emulator.h"

// Builds an emulator from the rehashed input and aborts if its one spectrum has the wrong length;
// refused weights pass.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace skyhum;
    std::vector<unsigned char> bytes(data, data + size);
    // Overwrites the last 8 bytes; a shorter input stays as it is.
    fuzz::rehashWeights(bytes);
    try
    {
        emulator::Emulator emulator(emulator::Weights::fromBytes(bytes, "tt_weights.bin"));
        if (emulator.spectrum(emulator::Parameters{}).size() != emulator::multipoleCount)
            std::abort();
    }
    catch (const emulator::WeightsError&)
    {
    }
    return 0;
}
