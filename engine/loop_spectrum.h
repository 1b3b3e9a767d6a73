// The spectrum the view shows of a loop that no engine blended, a universe's
// loop made on its own: the half-complex transform of the loop's first
// second, as Engine::blend leaves it in blendSpectrum(), made with the same
// kind of plan so that the two agree.
#pragma once

#include <memory>
#include <vector>

namespace skyhum::engine
{
class LoopSpectrum
{
public:
    LoopSpectrum();
    ~LoopSpectrum();
    LoopSpectrum(const LoopSpectrum&) = delete;
    LoopSpectrum& operator=(const LoopSpectrum&) = delete;

    // The spectrum of `loop` (loopLength samples): transformLength values,
    // valid until the next call.
    const double* of(const std::vector<double>& loop);

private:
    struct State;
    std::unique_ptr<State> state_;
};
} // namespace skyhum::engine
