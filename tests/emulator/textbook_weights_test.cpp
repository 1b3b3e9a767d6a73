// The textbook weights file is refused with one line naming it when it is
// not exactly what its trainer writes (its layout is in
// emulator/training/textbook_weights_file.py), never read past its end nor
// used; and it is found where the ΛCDM weights are.
#include "core/computed_set.h"
#include "data/data_location.h"

#include "emulator/textbook_emulator.h"
#include "emulator/textbook_weights.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>

namespace skyhum::emulator::testing
{
namespace
{
using Bytes = std::vector<unsigned char>;

constexpr std::size_t versionOffset = 8;
constexpr std::size_t bandCountOffset = 24;
constexpr std::size_t bandTableOffset = 36;
constexpr std::size_t hashSize = 8;

std::uint32_t u32At(const Bytes& bytes, std::size_t offset)
{
    std::uint32_t value;
    std::memcpy(&value, &bytes[offset], sizeof value);  // the machines we build for are little-endian
    return value;
}

// Where the numbers start: after the header and the band table.
std::size_t constantsOffset(const Bytes& bytes)
{
    return bandTableOffset + 16 * std::size_t{u32At(bytes, bandCountOffset)};
}

Bytes shippedBytes()
{
    const auto candidates = data::shippedPathCandidates(data::executableFolder(), shippedTextbookWeightsPath);
    std::ifstream in(candidates.front(), std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void reseal(Bytes& bytes)
{
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (std::size_t i = 0; i + hashSize < bytes.size(); ++i)
        hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    for (std::size_t i = 0; i < hashSize; ++i)
        bytes[bytes.size() - hashSize + i] = static_cast<unsigned char>(hash >> (8 * i));
}

void putDouble(Bytes& bytes, std::size_t offset, double value)
{
    std::memcpy(&bytes[offset], &value, sizeof value);
}

// The last double before the checksum: the last band's last polynomial
// coefficient.
std::size_t lastNumber(const Bytes& bytes)
{
    return bytes.size() - hashSize - 8;
}

struct Damage
{
    const char* name;
    const char* messagePart;
    std::function<void(Bytes&)> apply;
};

const Damage damages[] = {
    {"empty", "too short", [](Bytes& b) { b.clear(); }},
    {"cut_in_the_band_table", "too few for its", [](Bytes& b) { b.resize(bandTableOffset + 20); }},
    {"cut_in_half", "truncated", [](Bytes& b) { b.resize(b.size() / 2); }},
    {"byte_added", "header promises", [](Bytes& b) { b.push_back(0); }},
    {"the_other_emulators_magic", "not a textbook emulator weights file", [](Bytes& b) { b[7] = 'T'; }},
    {"other_version", "format version", [](Bytes& b) { b[versionOffset] = 7; }},
    {"band_count_huge", "counts are inconsistent", [](Bytes& b) { b[bandCountOffset + 3] = 0x7f; }},
    {"band_past_the_axis", "band table is inconsistent", [](Bytes& b) { b[bandTableOffset + 3] = 0x7f; }},
    {"body_byte_flipped", "checksum", [](Bytes& b) { b[b.size() / 2] ^= 0x10; }},
    {"checksum_flipped", "checksum", [](Bytes& b) { b.back() ^= 0x80; }},
    {"not_a_number", "not finite",
     [](Bytes& b) {
         putDouble(b, lastNumber(b), std::numeric_limits<double>::quiet_NaN());
         reseal(b);
     }},
    {"other_box", "another box (f_b)",
     [](Bytes& b) {
         putDouble(b, constantsOffset(b) + 8 * 4, 0.01);
         reseal(b);
     }},
    {"other_hubble", "other universes",
     [](Bytes& b) {
         putDouble(b, constantsOffset(b) + 8, 0.6736);
         reseal(b);
     }},
    {"a_node_not_shared_out_whole", "do not share every node out whole",
     [](Bytes& b) {
         // The first band's first share, which is 1: the first number
         // after the nodes and the centres.
         const std::size_t nodes = u32At(b, 16);
         const std::size_t models = u32At(b, 20);
         putDouble(b, constantsOffset(b) + 8 * (13 + nodes + 3 * models), 0.5);
         reseal(b);
     }},
};

class DamagedTextbookWeights : public ::testing::TestWithParam<Damage>
{
};

TEST_P(DamagedTextbookWeights, AreRefusedWithOneLine)
{
    auto bytes = shippedBytes();
    ASSERT_NO_THROW(TextbookWeights::fromBytes(bytes, "shipped"));
    GetParam().apply(bytes);
    try
    {
        TextbookWeights::fromBytes(bytes, "damaged.bin");
        FAIL() << "damaged weights were accepted";
    }
    catch (const WeightsError& error)
    {
        const std::string message = error.what();
        EXPECT_NE(message.find("damaged.bin"), std::string::npos) << message;
        EXPECT_NE(message.find(GetParam().messagePart), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Emulator, DamagedTextbookWeights, ::testing::ValuesIn(damages),
                         [](const auto& info) { return std::string(info.param.name); });

// Random damage behind a valid checksum, mostly in the header and the band
// table where one byte changes the meaning of all that follows: refused, or
// harmless (a spectrum computed from it stays within its buffers; the
// sanitizer builds run this too).
TEST(TextbookWeights, DamageBehindAValidChecksumIsRefusedOrHarmless)
{
    const auto original = shippedBytes();
    std::mt19937 random(20261218);
    constexpr int trials = 200;
    const std::size_t headerAndTable = constantsOffset(original);
    int refused = 0;
    for (int trial = 0; trial < trials; ++trial)
    {
        auto bytes = original;
        const std::size_t end = trial % 4 == 0 ? bytes.size() - hashSize : headerAndTable;
        for (int changes = 1 + trial % 3; changes > 0; --changes)
            bytes[std::uniform_int_distribution<std::size_t>(0, end - 1)(random)]
                = static_cast<unsigned char>(std::uniform_int_distribution<int>(0, 255)(random));
        reseal(bytes);
        try
        {
            TextbookEmulator emulator(TextbookWeights::fromBytes(bytes, "fuzzed"));
            EXPECT_EQ(emulator.spectrum(TextbookParameters{}).size(), multipoleCount) << "trial " << trial;
        }
        catch (const WeightsError&)
        {
            ++refused;
        }
    }
    EXPECT_GT(refused, trials / 2);
}

TEST(TextbookWeights, AreFoundWhereTheLambdaCdmWeightsAre)
{
    const auto candidates = data::shippedPathCandidates(data::executableFolder(), shippedTextbookWeightsPath);
    const auto lambdaCdm = data::shippedPathCandidates(data::executableFolder(), shippedWeightsPath);
    ASSERT_EQ(candidates.size(), lambdaCdm.size());
    for (std::size_t i = 0; i < candidates.size(); ++i)
        EXPECT_EQ(candidates[i].parent_path(), lambdaCdm[i].parent_path());
    EXPECT_TRUE(std::filesystem::is_regular_file(candidates.front()));
    const auto weights = core::shippedTextbookWeights();
    EXPECT_FALSE(weights.bands().empty());
    const std::filesystem::path missing = "/nonexistent/skyhum/textbook_weights.bin";
    EXPECT_THROW(TextbookWeights::fromFirstFound({missing}), WeightsError);
}
} // namespace
} // namespace skyhum::emulator::testing
