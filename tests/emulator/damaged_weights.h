// Damaging a weights file the way the tests of both emulators' files do:
// changed bytes sealed again with a matching checksum (so that the checks
// behind it must refuse them), the refusal's one line, and random damage
// behind a valid seal, as a fuzzer that learnt the hash would make it.
#pragma once

#include "emulator/weights_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace skyhum::emulator::testing
{
using Bytes = std::vector<unsigned char>;

inline Bytes fileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void reseal(Bytes& bytes)
{
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (std::size_t i = 0; i + weightsHashSize < bytes.size(); ++i)
        hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    for (std::size_t i = 0; i < weightsHashSize; ++i)
        bytes[bytes.size() - weightsHashSize + i] = static_cast<unsigned char>(hash >> (8 * i));
}

inline void putDouble(Bytes& bytes, std::size_t offset, double value)
{
    std::memcpy(&bytes[offset], &value, sizeof value);  // the machines we build for are little-endian
}

// `load(bytes, origin)` refuses the bytes with one line that names them
// and says `messagePart`.
template <typename Load>
void expectRefusedWithOneLine(const Bytes& bytes, const char* messagePart, Load load)
{
    try
    {
        load(bytes, "damaged.bin");
        FAIL() << "damaged weights were accepted";
    }
    catch (const WeightsError& error)
    {
        const std::string message = error.what();
        EXPECT_NE(message.find("damaged.bin"), std::string::npos) << message;
        EXPECT_NE(message.find(messagePart), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

// How many of `trials` damaged copies of `original`, resealed, `use`
// refuses (by throwing WeightsError): one to three random bytes changed,
// mostly before `headerEnd`, where one byte changes the meaning of all
// that follows; every fourth anywhere. What is not refused, `use` runs.
template <typename Use>
int refusedOfSealedDamage(const Bytes& original, unsigned randomStart, int trials, std::size_t headerEnd, Use use)
{
    std::mt19937 random(randomStart);
    int refused = 0;
    for (int trial = 0; trial < trials; ++trial)
    {
        auto bytes = original;
        const std::size_t end = trial % 4 == 0 ? bytes.size() - weightsHashSize : headerEnd;
        for (int changes = 1 + trial % 3; changes > 0; --changes)
            bytes[std::uniform_int_distribution<std::size_t>(0, end - 1)(random)]
                = static_cast<unsigned char>(std::uniform_int_distribution<int>(0, 255)(random));
        reseal(bytes);
        try
        {
            use(bytes, trial);
        }
        catch (const WeightsError&)
        {
            ++refused;
        }
    }
    return refused;
}
} // namespace skyhum::emulator::testing
