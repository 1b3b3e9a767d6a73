// The engine's own pseudo-random generator: the additive-feedback generator
// that glibc's rand() uses (TYPE_3: 31 words, r[i] = r[i-3] + r[i-31]),
// started as rand() is in a process that never calls srand. The engine draws
// from this rather than from rand(), so that no library loaded into the
// process (a sound server client, a database, the OSC library) can reset or
// consume its sequence, and so that every C library gives the same loops.
#include "engine.h"

#include <cstdint>

namespace
{
struct AdditiveFeedback
{
    std::uint32_t word[31];
    int front; // the word that receives the sum, 3 ahead of `rear`
    int rear;
};

constexpr std::uint32_t step(AdditiveFeedback& g)
{
    g.word[g.front] += g.word[g.rear];
    const std::uint32_t out = g.word[g.front] >> 1;
    g.front = g.front == 30 ? 0 : g.front + 1;
    g.rear = g.rear == 30 ? 0 : g.rear + 1;
    return out;
}

// The table is filled from the initial value 1 by the minimal standard
// generator (x * 16807 mod 2^31 - 1, in Schrage's overflow-free form), then
// stirred by 310 discarded steps.
constexpr AdditiveFeedback startState()
{
    AdditiveFeedback g{};
    std::int32_t x = 1;
    g.word[0] = 1;
    for (int i = 1; i < 31; i++)
    {
        const std::int64_t hi = x / 127773;
        const std::int64_t lo = x % 127773;
        std::int64_t next = 16807 * lo - 2836 * hi;
        if (next < 0)
            next += 2147483647;
        x = static_cast<std::int32_t>(next);
        g.word[i] = static_cast<std::uint32_t>(x);
    }
    g.front = 3;
    g.rear = 0;
    for (int i = 0; i < 310; i++)
        step(g);
    return g;
}

constexpr AdditiveFeedback kStart = startState();

// Only the thread that runs the engine draws, so the state needs no lock.
AdditiveFeedback generator = kStart;
} // namespace

void restartEngineRand()
{
    generator = kStart;
}

int engineRand()
{
    return static_cast<int>(step(generator));
}
