/*
 * Copies the start of a loop into its own aligned buffer and runs a plan bound to that buffer, so
 * the caller's array may lie anywhere but must hold at least 5996 samples.
 */
#include "loop_spectrum.h"

#include "dimensions.h"
#include "fft_planner.h"

#include <algorithm>

namespace skyhum::engine
{
LoopSpectrum::LoopSpectrum()
    : input_(fftwArray<double>(transformLength)), spectrum_(fftwArray<double>(transformLength))
{
    std::fill_n(input_.get(), transformLength, 0.0);
    std::fill_n(spectrum_.get(), transformLength, 0.0);
    plan_ = makeHalfComplexPlan(input_.get(), spectrum_.get());
}

LoopSpectrum::~LoopSpectrum()
{
    destroyPlan(plan_);
}

void LoopSpectrum::transform(const double* loop)
{
    std::copy_n(loop, transformLength, input_.get());
    fftw_execute(plan_);
}
} // namespace skyhum::engine
