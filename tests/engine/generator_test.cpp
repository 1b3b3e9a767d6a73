// The engine's generator against the C library's rand() in a fresh process,
// over every draw of the start-up: the reader's 15 x 2999 and two passes of
// 15 x 6 x 2999.
#include "support.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace skyhum_test;

namespace
{
constexpr long kStartUpDraws = 15L * 2999L + 2L * 15L * 6L * 2999L;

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

TEST(EngineRand, GivesTheSequenceOfAFreshProcesssRand)
{
    const std::vector<int> reference = freshProcessRand(kStartUpDraws);
    ASSERT_EQ(reference.size(), static_cast<size_t>(kStartUpDraws));

    // Whatever the C library's generator does in this process meanwhile.
    std::srand(777);
    restartEngineRand();
    for (long i = 0; i < kStartUpDraws; i++)
    {
        if (i % 1000 == 0)
            std::rand();
        ASSERT_EQ(engineRand(), reference[static_cast<size_t>(i)]) << "draw " << i;
    }

    // Starting over gives the same sequence again, from its first value.
    restartEngineRand();
    for (size_t i = 0; i < 100; i++)
        ASSERT_EQ(engineRand(), reference[i]) << "draw " << i << " after the restart";
}
} // namespace
