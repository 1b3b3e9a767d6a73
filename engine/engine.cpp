// Making and releasing an engine's buffers and plans, and giving it its
// spectra.
#include "engine_state.h"

#include "fft_planner.h"

#include <sched.h>

#include <cmath>
#include <thread>

namespace skyhum::engine
{
namespace
{
// The cores this process may run on: the machine's, or fewer when the
// process is pinned (taskset, a container's cpuset). Helpers beyond that
// would only take turns with the engine's own thread.
unsigned usableCores()
{
    unsigned cores = std::thread::hardware_concurrency();
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
    {
        const auto pinned = static_cast<unsigned>(CPU_COUNT(&allowed));
        // Either count can be missing: hardware_concurrency may return 0 and the affinity call may
        // fail. With 8 cores and a pin to 2 the result is 2; with neither known it is 0.
        if (pinned > 0 && (cores == 0 || pinned < cores))
            cores = pinned;
    }
    return cores;
}

unsigned helpersForThisMachine()
{
    const unsigned cores = usableCores();
    // The caller's thread counts as one, so 4 cores give 3 helpers. Unsigned 0 - 1 would wrap to a
    // huge number, hence the test.
    return cores > 1 ? cores - 1 : 0;
}

void zero(fftw_complex* z, int count)
{
    for (int k = 0; k < count; k++)
    {
        z[k][0] = 0.0;
        z[k][1] = 0.0;
    }
}
} // namespace

EngineState::EngineState() : workers(helpersForThisMachine())
{
    blendInput = fftwArray<double>(transformLength);
    blendSpectrum = fftwArray<double>(transformLength);
    for (int t = 0; t < transformLength; t++)
    {
        blendInput[t] = 0.0;
        blendSpectrum[t] = 0.0;
    }
    blendPlan = makeHalfComplexPlan(blendInput.get(), blendSpectrum.get());

    for (int m = 0; m < modelCount; m++)
    {
        spectrum[m] = fftwArray<fftw_complex>(binCount);
        zero(spectrum[m].get(), binCount);
        for (int j = 0; j < segmentCount; j++)
        {
            segmentInput[m][j] = fftwArray<fftw_complex>(binCount);
            segmentOutput[m][j] = fftwArray<double>(transformLength);
            // fftw_malloc leaves memory unset; zeroing can come before planning because
            // FFTW_ESTIMATE does not touch the arrays.
            zero(segmentInput[m][j].get(), binCount);
            segmentPlan[m][j] = makeInversePlan(segmentInput[m][j].get(), segmentOutput[m][j].get());
            for (int t = 0; t < transformLength; t++)
                segmentOutput[m][j][t] = 0.0;
        }
    }
}

EngineState::~EngineState()
{
    // This body runs before any member is destroyed, so the plans go while their buffers still
    // exist.
    for (auto& plans : segmentPlan)
        for (auto& plan : plans)
            destroyPlan(plan);
    destroyPlan(blendPlan);
}

Engine::Engine() : state_(std::make_unique<EngineState>()) {}
Engine::~Engine() = default;
// A move hands over only the pointer, so the buffers keep their addresses and the plans stay bound
// to them. The source is left without a state, fit only to be destroyed or assigned to.
Engine::Engine(Engine&&) noexcept = default;
Engine& Engine::operator=(Engine&&) noexcept = default;

void Engine::setSpectra(const Spectra& spectra)
{
    for (int m = 0; m < modelCount; m++)
    {
        const Spectrum& values = spectra[static_cast<size_t>(m)];
        fftw_complex* const z = state_->spectrum[m].get();
        for (int k = 0; k < binCount; k++)
        {
            const double value = static_cast<size_t>(k) < values.size() ? values[static_cast<size_t>(k)] : 0.0;
            // Drawn even where the spectrum has run out: with 2000 values, bins 2000 to 2998 are
            // silent yet take 999 phases, so the next model's phases do not shift.
            const double phase = state_->generator.nextPhase();
            // A negative value keeps its size and turns the phase by half a circle.
            z[k][0] = value * std::cos(phase);
            z[k][1] = value * std::sin(phase);
        }
    }
}

const PeakTable& Engine::peaks() const
{
    return state_->peaks;
}

fftw_complex* Engine::modelSpectrum(int model)
{
    return state_->spectrum[model].get();
}

fftw_complex* Engine::segmentSpectrum(int model, int segment)
{
    return state_->segmentInput[model][segment].get();
}

double* Engine::segment(int model, int segment)
{
    return state_->segmentOutput[model][segment].get();
}

void Engine::transformSegment(int model, int segment)
{
    // The result is unscaled, and the transform may overwrite its input: fill segmentSpectrum()
    // anew before each run.
    fftw_execute(state_->segmentPlan[model][segment]);
}

double* Engine::loop(int model)
{
    return state_->loop[model];
}

const double* Engine::loop(int model) const
{
    return state_->loop[model];
}

const double* Engine::blendInput() const
{
    return state_->blendInput.get();
}

const double* Engine::blendSpectrum() const
{
    return state_->blendSpectrum.get();
}

void Engine::transformBlend()
{
    // For k from 1 to 2997, bin k's real part lands at index k and its imaginary part at 5996 - k.
    fftw_execute(state_->blendPlan);
}
} // namespace skyhum::engine
