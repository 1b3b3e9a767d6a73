// skyhum-bench: the engine's costs on the shipped spectra.
//
//   SynthesisPass        one synthesise: 90 segments, windows, overlap-add, scaling
//   Blend                one blend: 17988-sample blend + forward transform
//   ForwardTransform     the blend's prepared forward plan alone
//   InverseTransforms    the 90 prepared inverse plans alone, one after another
//   PhaseDraws           269910 x (the C library's rand(), cos, sin) alone
//   PassAgainstFloors    a pass and both floors in turn, timed in the same
//                        iterations; counter pass_over_floors = pass time /
//                        (transforms + draws)
//   Drag                 100 passes, each with its blend, back to back as a
//                        dragged slider asks for them; counters median_ms and
//                        worst_ms
//   EngineStartUp        core::readSetToPlay + core::startEngine (a new
//                        engine, the spectra, the peaks, the first blend and
//                        pass), each iteration from a cold planner
//
// The spectra are read from CMB_Data beside the executable, as the program
// does. The peak table is not printed.
#include "core/startup.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace
{
using skyhum::engine::Engine;
using skyhum::engine::PlayedLoop;
using skyhum::engine::SynthesisSettings;

// An engine as start-up leaves it: the shipped spectra, the peak tables, a
// first blend and a first pass.
class StartedEngine
{
public:
    StartedEngine() : engine(skyhum::core::startEngine(skyhum::core::readSetToPlay({}), played, nullptr))
    {
        // Without the spectra every loop is silent and the figures mean
        // nothing.
        if (engine.peaks().peak[0][0] == 0)
        {
            std::fprintf(stderr, "skyhum-bench: no spectra found in CMB_Data beside the executable\n");
            std::exit(EXIT_FAILURE);
        }
    }

    PlayedLoop played; // made before the engine, which blends into it
    Engine engine;
};

// The 90 inverse transforms of a pass without filling their inputs. An
// inverse plan leaves its input scrambled but finite, and the time of a
// transform does not depend on the values, so repeating them is fair.
void runInverseTransforms(Engine& engine)
{
    for (int m = 0; m < skyhum::engine::modelCount; m++)
        for (int j = 0; j < skyhum::engine::segmentCount; j++)
            engine.transformSegment(m, j);
}

// One floor of a pass: as many draws of the C library's rand() as a pass
// makes, each turned into a phase with its cos and sin. The engine has its
// own generator; the floor stays on rand() so that it is the same yardstick
// on every build.
void runPhaseDraws()
{
    double re = 0.0, im = 0.0;
    for (int i = 0; i < 15 * 6 * 2999; i++)
    {
        const double phase = std::rand() / 2147483647.0 * 6.2831853 - 3.14159265;
        re += std::cos(phase);
        im += std::sin(phase);
    }
    benchmark::DoNotOptimize(re);
    benchmark::DoNotOptimize(im);
}

void SynthesisPass(benchmark::State& state)
{
    StartedEngine started;
    for (auto _ : state)
        started.engine.synthesise(SynthesisSettings{});
}
BENCHMARK(SynthesisPass)->Unit(benchmark::kMillisecond);

void Blend(benchmark::State& state)
{
    StartedEngine started;
    for (auto _ : state)
        started.engine.blend(2, 0.5f, started.played);
    benchmark::DoNotOptimize(started.played.samples[0].load());
}
BENCHMARK(Blend)->Unit(benchmark::kMicrosecond);

// The forward transform of a blend alone.
void ForwardTransform(benchmark::State& state)
{
    StartedEngine started;
    for (auto _ : state)
    {
        started.engine.transformBlend();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ForwardTransform)->Unit(benchmark::kMicrosecond);

void InverseTransforms(benchmark::State& state)
{
    StartedEngine started;
    for (auto _ : state)
    {
        runInverseTransforms(started.engine);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(InverseTransforms)->Unit(benchmark::kMillisecond);

void PhaseDraws(benchmark::State& state)
{
    for (auto _ : state)
        runPhaseDraws();
}
BENCHMARK(PhaseDraws)->Unit(benchmark::kMillisecond);

// The pass and its two floors measured back to back in every iteration, so
// that all three see the same machine load. The benchmark's own time is the
// pass's.
void PassAgainstFloors(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    StartedEngine started;
    double pass = 0.0, transforms = 0.0, draws = 0.0;
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        started.engine.synthesise(SynthesisSettings{});
        const auto t1 = Clock::now();
        runInverseTransforms(started.engine);
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        runPhaseDraws();
        const auto t3 = Clock::now();

        const double passSeconds = std::chrono::duration<double>(t1 - t0).count();
        pass += passSeconds;
        transforms += std::chrono::duration<double>(t2 - t1).count();
        draws += std::chrono::duration<double>(t3 - t2).count();
        state.SetIterationTime(passSeconds);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["pass_ms"] = 1e3 * pass / n;
    state.counters["transforms_ms"] = 1e3 * transforms / n;
    state.counters["draws_ms"] = 1e3 * draws / n;
    state.counters["pass_over_floors"] = pass / (transforms + draws);
}
BENCHMARK(PassAgainstFloors)->UseManualTime()->Unit(benchmark::kMillisecond);

// A drag of the peak-width slider: one pass and one blend per notification,
// 100 notifications back to back. Reports the median and the worst of them.
void Drag(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    StartedEngine started;
    std::vector<double> times;
    for (auto _ : state)
    {
        for (int i = 0; i < 100; i++)
        {
            const auto t0 = Clock::now();
            SynthesisSettings settings;
            settings.peakWidthFactor = 0.3 + 0.007 * i;
            started.engine.synthesise(settings);
            started.engine.blend(1, 0.0f, started.played);
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["worst_ms"] = times.back();
}
BENCHMARK(Drag)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Start-up's engine work. Releasing the engine, and forgetting what the
// planner learnt, happen outside the timed part so that every iteration
// starts cold.
void EngineStartUp(benchmark::State& state)
{
    PlayedLoop played;
    std::optional<Engine> engine;
    for (auto _ : state)
    {
        engine.emplace(skyhum::core::startEngine(skyhum::core::readSetToPlay({}), played, nullptr));

        state.PauseTiming();
        engine.reset();
        fftw_forget_wisdom();
        state.ResumeTiming();
    }
}
BENCHMARK(EngineStartUp)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
