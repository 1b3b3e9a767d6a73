// The half-complex spectrum of a loop's first transform's worth of samples,
// as the engine's blend gives it for the view, for loops made without a
// whole engine (one universe's, remade as its knobs move).
#pragma once

#include "fftw_array.h"

#include <fftw3.h>

namespace skyhum::engine
{
class LoopSpectrum
{
public:
    LoopSpectrum();
    ~LoopSpectrum();
    LoopSpectrum(const LoopSpectrum&) = delete;
    LoopSpectrum& operator=(const LoopSpectrum&) = delete;

    // Transforms samples 0..transformLength-1 of `loop`; the result is in
    // spectrum() until the next call.
    void transform(const double* loop);
    const double* spectrum() const { return spectrum_.get(); }

private:
    FftwArray<double> input_;
    FftwArray<double> spectrum_;
    fftw_plan plan_ = nullptr;
};
} // namespace skyhum::engine
