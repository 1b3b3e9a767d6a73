// A weights file that is not exactly what the trainer writes is refused with
// one line naming it, never read past its end nor used: damaged headers,
// truncations, flipped bytes, numbers that cannot be, files that are not
// there. Plus where the shipped file is found.
#include "core/shipped_weights.h"
#include "damaged_weights.h"
#include "data/data_location.h"

#include "emulator/emulator.h"
#include "emulator/parameters.h"
#include "emulator/weights.h"

#include <gtest/gtest.h>

#include <cmath>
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
// Where the trainer's layout puts things (emulator/training/weights_file.py).
constexpr std::size_t versionOffset = 8;
constexpr std::size_t nodeCountOffset = 28;
constexpr std::size_t lowerBoundsOffset = 64;
constexpr std::size_t nodesOffset = lowerBoundsOffset + 2 * parameterCount * 8;

Bytes shippedBytes()
{
    return fileBytes(data::shippedPathCandidates(data::executableFolder(), shippedWeightsPath).front());
}

struct Damage
{
    const char* name;
    const char* messagePart;  // what the refusal says
    std::function<void(Bytes&)> apply;
};

const Damage damages[] = {
    {"empty", "too short", [](Bytes& b) { b.clear(); }},
    {"header_cut", "too short", [](Bytes& b) { b.resize(40); }},
    {"cut_in_half", "truncated", [](Bytes& b) { b.resize(b.size() / 2); }},
    {"last_byte_missing", "truncated", [](Bytes& b) { b.pop_back(); }},
    {"byte_added", "header promises", [](Bytes& b) { b.push_back(0); }},
    {"other_magic", "not an emulator weights file", [](Bytes& b) { b[0] = 'X'; }},
    {"other_version", "format version", [](Bytes& b) { b[versionOffset] = 7; }},
    {"node_count_damaged", "header promises", [](Bytes& b) { b[nodeCountOffset] ^= 0x01; }},
    {"node_count_huge", "counts are inconsistent", [](Bytes& b) { b[nodeCountOffset + 3] = 0x7f; }},
    {"body_byte_flipped", "checksum", [](Bytes& b) { b[b.size() / 2] ^= 0x10; }},
    {"checksum_flipped", "checksum", [](Bytes& b) { b.back() ^= 0x80; }},
    {"not_a_number", "not finite",
     [](Bytes& b) {
         putDouble(b, nodesOffset + 8 * 100, std::numeric_limits<double>::quiet_NaN());
         reseal(b);
     }},
    {"axis_not_increasing", "not positive and increasing",
     [](Bytes& b) {
         putDouble(b, nodesOffset + 8 * 10, 0.0);
         reseal(b);
     }},
    {"other_box", "another box",
     [](Bytes& b) {
         putDouble(b, lowerBoundsOffset, 0.01);
         reseal(b);
     }},
};

class DamagedWeights : public ::testing::TestWithParam<Damage>
{
};

TEST_P(DamagedWeights, AreRefusedWithOneLine)
{
    auto bytes = shippedBytes();
    ASSERT_NO_THROW(Weights::fromBytes(bytes, "shipped"));
    GetParam().apply(bytes);
    expectRefusedWithOneLine(bytes, GetParam().messagePart, Weights::fromBytes);
}

INSTANTIATE_TEST_SUITE_P(Emulator, DamagedWeights, ::testing::ValuesIn(damages),
                         [](const auto& info) { return std::string(info.param.name); });

// Random cuts and random bytes, as a fuzzer would make them: every one is
// refused, none crashes or reads out of bounds (the sanitizer builds run
// this too).
TEST(EmulatorWeights, RandomDamageIsAlwaysRefused)
{
    const auto original = shippedBytes();
    std::mt19937 random(20261216);
    constexpr int trials = 300;
    for (int trial = 0; trial < trials; ++trial)
    {
        auto bytes = original;
        if (trial % 3 == 0)
            bytes.resize(std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random));
        else
            for (int changes = 1 + trial % 4; changes > 0; --changes)
                bytes[std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random)]
                    = static_cast<unsigned char>(std::uniform_int_distribution<int>(0, 255)(random));
        if (bytes == original)
            continue;
        EXPECT_THROW(Weights::fromBytes(bytes, "fuzzed"), WeightsError) << "trial " << trial;
    }
}

// The same behind a valid checksum, as a fuzzer that learnt the hash would
// make them: the header's counts, bounds and constants and the numbers
// after them are checked on their own. A file that passes is used, and
// computing a spectrum from it must stay within its buffers.
TEST(EmulatorWeights, DamageBehindAValidChecksumIsRefusedOrHarmless)
{
    const auto use = [](const Bytes& bytes, int trial) {
        Emulator emulator(Weights::fromBytes(bytes, "fuzzed"));
        EXPECT_EQ(emulator.spectrum(Parameters{}).size(), multipoleCount) << "trial " << trial;
    };
    constexpr int trials = 300;
    // Nearly every change to the header or the box is one the checks see.
    EXPECT_GT(refusedOfSealedDamage(shippedBytes(), 20261217, trials, nodesOffset, use), trials / 2);
}

TEST(EmulatorWeights, TheShippedFileIsFoundBesideTheExecutable)
{
    const auto candidates = data::shippedPathCandidates(data::executableFolder(), shippedWeightsPath);
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_TRUE(std::filesystem::is_regular_file(candidates.front()));
    EXPECT_EQ(candidates.back(),
              (data::executableFolder() / ".." / "share" / "skyhum" / shippedWeightsPath).lexically_normal());
    const auto weights = core::shippedWeights();
    EXPECT_GT(weights.nodeCount(), 4u);
    EXPECT_GT(weights.componentCount(), 0u);
}

// A process reads each box's file once, and only when asked for it: every
// later ask shares what the first read, or what the launch handed over.
TEST(EmulatorWeights, TheShippedWeightsAreReadOnceAndShared)
{
    core::ShippedWeights unread;
    const auto first = unread.get();
    EXPECT_GT(first->nodeCount(), 4u);
    EXPECT_EQ(unread.get(), first);
    EXPECT_EQ(unread.readSoFar(), first);
    EXPECT_EQ(unread.textbookReadSoFar(), nullptr) << "the textbook's weights were read unasked";
    const auto textbook = unread.textbook();
    ASSERT_NE(textbook, nullptr);
    EXPECT_EQ(unread.textbook(), textbook);
    EXPECT_EQ(unread.textbookReadSoFar(), textbook);

    core::ShippedWeights handed(first, textbook);
    EXPECT_EQ(handed.get(), first);
    EXPECT_EQ(handed.textbook(), textbook);
    core::ShippedWeights onlyTextbook(nullptr, textbook);
    EXPECT_EQ(onlyTextbook.readSoFar(), nullptr);
    EXPECT_EQ(onlyTextbook.textbook(), textbook);
}

TEST(EmulatorWeights, TheFirstCandidateThatExistsIsRead)
{
    const auto shipped = data::shippedPathCandidates(data::executableFolder(), shippedWeightsPath).front();
    const std::filesystem::path missing = "/nonexistent/skyhum/tt_weights.bin";
    EXPECT_NO_THROW(Weights::fromFirstFound({missing, shipped}));
    try
    {
        Weights::fromFirstFound({missing, missing.parent_path() / "other.bin"});
        FAIL() << "weights found nowhere were accepted";
    }
    catch (const WeightsError& error)
    {
        const std::string message = error.what();
        EXPECT_NE(message.find(missing.string() + ", then "), std::string::npos) << message;
    }
}

TEST(EmulatorWeights, FilesThatCannotBeReadAreRefused)
{
    const std::filesystem::path missing = "/nonexistent/skyhum/tt_weights.bin";
    const struct
    {
        std::filesystem::path file;
        const char* messagePart;
    } unreadable[] = {{missing, "does not exist"}, {data::executableFolder(), "is not a file"}};
    for (const auto& [file, messagePart] : unreadable)
    {
        try
        {
            Weights::fromFile(file);
            ADD_FAILURE() << file << " was read as weights";
        }
        catch (const WeightsError& error)
        {
            EXPECT_NE(std::string(error.what()).find(messagePart), std::string::npos) << error.what();
        }
    }
}
} // namespace
} // namespace skyhum::emulator::testing
