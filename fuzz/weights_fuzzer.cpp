// The emulator's weights file, and one spectrum from weights it accepts.
#include "fuzz_input.h"

#include "emulator/emulator.h"

namespace
{
// The file ends in an FNV-1a hash of the rest, which a mutation almost never
// keeps right; the input gets a right one, so that the checks behind it are
// reached. (That a wrong hash is refused, the weights' own tests show.)
void rehash(std::vector<unsigned char>& bytes)
{
    constexpr std::size_t hashSize = 8;
    if (bytes.size() < hashSize)
        return;
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (std::size_t i = 0; i + hashSize < bytes.size(); i++)
        hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    for (std::size_t i = 0; i < hashSize; i++)
        bytes[bytes.size() - hashSize + i] = static_cast<unsigned char>(hash >> (8 * i));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace skyhum;
    std::vector<unsigned char> bytes(data, data + size);
    rehash(bytes);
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
