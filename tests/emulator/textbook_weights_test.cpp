// The textbook weights file is refused with one line naming it when it is
// not exactly what its trainer writes (its layout is in
// emulator/training/textbook_weights_file.py), never read past its end nor
// used; and it is found where the ΛCDM weights are.
#include "core/shipped_weights.h"
#include "damaged_weights.h"
#include "data/data_location.h"

#include "emulator/textbook_emulator.h"
#include "emulator/textbook_weights.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>

namespace skyhum::emulator::testing
{
namespace
{
constexpr std::size_t versionOffset = 8;
constexpr std::size_t bandCountOffset = 24;
constexpr std::size_t bandTableOffset = 36;
constexpr std::size_t hashSize = weightsHashSize;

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
    return fileBytes(data::shippedPathCandidates(data::executableFolder(), shippedTextbookWeightsPath).front());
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
    expectRefusedWithOneLine(bytes, GetParam().messagePart, TextbookWeights::fromBytes);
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
    const auto use = [](const Bytes& bytes, int trial) {
        TextbookEmulator emulator(TextbookWeights::fromBytes(bytes, "fuzzed"));
        EXPECT_EQ(emulator.spectrum(TextbookParameters{}).size(), multipoleCount) << "trial " << trial;
    };
    constexpr int trials = 200;
    EXPECT_GT(refusedOfSealedDamage(original, 20261218, trials, constantsOffset(original), use), trials / 2);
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
