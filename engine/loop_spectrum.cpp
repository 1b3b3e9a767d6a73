#include "loop_spectrum.h"

#include "dimensions.h"
#include "fft_planner.h"
#include "fftw_array.h"

#include <algorithm>
#include <stdexcept>

namespace skyhum::engine
{
struct LoopSpectrum::State
{
    FftwArray<double> input = fftwArray<double>(transformLength);
    FftwArray<double> spectrum = fftwArray<double>(transformLength);
    fftw_plan plan = makeHalfComplexPlan(input.get(), spectrum.get());

    ~State() { destroyPlan(plan); }
};

LoopSpectrum::LoopSpectrum() : state_(std::make_unique<State>())
{
}

LoopSpectrum::~LoopSpectrum() = default;

const double* LoopSpectrum::of(const std::vector<double>& loop)
{
    if (loop.size() < static_cast<std::size_t>(transformLength))
        throw std::invalid_argument("a loop's spectrum needs its first second");
    std::copy_n(loop.begin(), transformLength, state_->input.get());
    fftw_execute(state_->plan);
    return state_->spectrum.get();
}
} // namespace skyhum::engine
