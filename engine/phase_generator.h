// The engine's own pseudo-random generator: the additive-feedback generator
// that glibc's rand() uses (TYPE_3: 31 words, r[i] = r[i-3] + r[i-31]),
// started as rand() is in a process that never calls srand. Each engine
// draws from its own, rather than from rand(), so that no library loaded
// into the process (a sound server client, the OSC library) can reset or
// consume its sequence, every C library gives the same loops, and two
// engines in one process do not move each other's draws.
#pragma once

#include <cstdint>

namespace skyhum::engine
{
class PhaseGenerator
{
public:
    // At the start of the sequence, as a fresh process's rand() is.
    PhaseGenerator();

    // The next number, 0..2147483647.
    int next();
    // The next number as a phase: next() / 2147483647 * 6.2831853 - 3.14159265.
    double nextPhase();

private:
    std::uint32_t word_[31];
    int front_; // the word that receives the sum, 3 ahead of rear_
    int rear_;
};
} // namespace skyhum::engine
