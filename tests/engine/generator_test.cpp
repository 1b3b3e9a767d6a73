// The engine's generator against the C library's rand() in a fresh process,
// over every draw of the start-up: the reader's 15 x 2999 and two passes of
// 15 x 6 x 2999; and generators, in engines or alone, that move only when
// they draw.
#include "support.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace skyhum_test;
using skyhum::engine::Engine;
using skyhum::engine::PhaseGenerator;

namespace
{
constexpr long kReaderDraws = 15L * 2999L;
constexpr long kPassDraws = 15L * 6L * 2999L;
constexpr long kStartUpDraws = kReaderDraws + 2L * kPassDraws;

std::vector<int> freshProcessRand(long count)
{
    const std::string command = std::string(SKYHUM_FRESH_RAND) + " " + std::to_string(count);
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), &::pclose);
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    std::vector<int> values(static_cast<size_t>(count));
    const size_t got = std::fread(values.data(), sizeof(int), values.size(), pipe.get());
    values.resize(got);
    return values;
}

class Generator : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { reference_ = freshProcessRand(kStartUpDraws); }

    static std::vector<int> reference_;
};

std::vector<int> Generator::reference_;

TEST_F(Generator, GivesTheSequenceOfAFreshProcesssRand)
{
    ASSERT_EQ(reference_.size(), static_cast<size_t>(kStartUpDraws));

    // Whatever the C library's generator does in this process meanwhile.
    std::srand(777);
    PhaseGenerator generator;
    for (long i = 0; i < kStartUpDraws; i++)
    {
        if (i % 1000 == 0)
            std::rand();
        ASSERT_EQ(generator.next(), reference_[static_cast<size_t>(i)]) << "draw " << i;
    }

    // A new generator starts over, from the first value.
    PhaseGenerator again;
    for (size_t i = 0; i < 100; i++)
        ASSERT_EQ(again.next(), reference_[i]) << "draw " << i << " of a new generator";
}

// Two generators drawn from in turn, unevenly: each gives the whole
// sequence, as it would alone.
TEST_F(Generator, TwoGeneratorsDoNotMoveEachOther)
{
    PhaseGenerator first, second;
    size_t a = 0, b = 0;
    while (a < reference_.size() || b < reference_.size())
    {
        for (int i = 0; i < 7 && a < reference_.size(); i++, a++)
            ASSERT_EQ(first.next(), reference_[a]) << "draw " << a << " of the first";
        for (int i = 0; i < 3 && b < reference_.size(); i++, b++)
            ASSERT_EQ(second.next(), reference_[b]) << "draw " << b << " of the second";
    }
}

// Each engine starts its generator at the sequence's start and draws only
// for its own work: neither another engine's reading and passes nor the C
// library's generator move it.
TEST_F(Generator, AnEnginesDrawsAreItsOwn)
{
    Engine first, second;
    std::srand(4242);
    first.setSpectra(skyhum::engine::Spectra{});
    std::rand();
    second.synthesise({});
    std::srand(1);
    first.synthesise({});
    EXPECT_EQ(nextDraw(first), reference_[kReaderDraws + kPassDraws]) << "the first drew its reading and one pass";
    EXPECT_EQ(nextDraw(second), reference_[kPassDraws]) << "the second drew its one pass";
    Engine third;
    EXPECT_EQ(nextDraw(third), reference_[0]) << "a new engine starts at the start";
}
} // namespace
