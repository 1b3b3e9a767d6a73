#include "phase_generator.h"

namespace skyhum::engine
{
namespace
{
struct AdditiveFeedback
{
    std::uint32_t word[31];
    int front;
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

// Worked out by the compiler; every generator starts from a copy.
constexpr AdditiveFeedback kStart = startState();
} // namespace

PhaseGenerator::PhaseGenerator() : front_(kStart.front), rear_(kStart.rear)
{
    for (int i = 0; i < 31; i++)
        word_[i] = kStart.word[i];
}

int PhaseGenerator::next()
{
    word_[front_] += word_[rear_];
    const std::uint32_t out = word_[front_] >> 1;
    front_ = front_ == 30 ? 0 : front_ + 1;
    rear_ = rear_ == 30 ? 0 : rear_ + 1;
    return static_cast<int>(out);
}

double PhaseGenerator::nextPhase()
{
    return static_cast<double>(next()) / 2147483647.0 * 6.2831853 - 3.14159265;
}
} // namespace skyhum::engine
