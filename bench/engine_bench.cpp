// skyhum-bench: the engine's costs on the shipped spectra.
//
//   SynthesisPass        one modFFT: 90 segments, windows, overlap-add, scaling
//   Blend                one soundInterp: 17988-sample blend + forward transform
//   ForwardTransform     the blend's prepared forward plan alone
//   InverseTransforms    the 90 prepared inverse plans alone, one after another
//   PhaseDraws           269910 x (the C library's rand(), cos, sin) alone
//   PassAgainstFloors    a pass and both floors in turn, timed in the same
//                        iterations; counter pass_over_floors = pass time /
//                        (transforms + draws)
//   Drag                 100 passes, each with its blend, back to back as a
//                        dragged slider asks for them; counters median_ms and
//                        worst_ms
//   EngineStartUp        fftwSetup + readAllFilesCMBFAST + findPeaks + modFFT,
//                        each iteration from a cold planner
//
// The spectra are read from CMB_Data beside the executable, as the program
// does. The peak table that findPeaks prints goes to /dev/null.
#include "engine/engine.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

namespace
{
// Standard output goes to /dev/null while this object lives.
class QuietStdout
{
public:
    QuietStdout()
    {
        std::cout.flush();
        std::fflush(stdout);
        saved_ = ::dup(STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
    ~QuietStdout()
    {
        std::cout.flush();
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    int saved_;
};

// The engine as start-up leaves it: buffers and plans, the spectra, the
// peak tables and a first pass.
class StartedEngine
{
public:
    StartedEngine()
    {
        fftwSetup();
        readAllFilesCMBFAST();
        {
            QuietStdout quiet;
            findPeaks();
        }
        // Without the spectra every loop is silent and the figures mean
        // nothing.
        if (peak[0][0] == 0)
        {
            std::fprintf(stderr, "skyhum-bench: no spectra found in CMB_Data beside the executable\n");
            std::exit(EXIT_FAILURE);
        }
        modFFT();
    }
    ~StartedEngine() { fftwTeardown(); }
    StartedEngine(const StartedEngine&) = delete;
    StartedEngine& operator=(const StartedEngine&) = delete;
};

// The 90 inverse transforms of a pass without filling their inputs. An
// inverse plan leaves its input scrambled but finite, and the time of a
// transform does not depend on the values, so repeating them is fair.
void runInverseTransforms()
{
    for (int m = 0; m < 15; m++)
        for (int j = 0; j < 6; j++)
            fftw_execute(ifft_plan_sec[m][j]);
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
    StartedEngine engine;
    for (auto _ : state)
        modFFT();
}
BENCHMARK(SynthesisPass)->Unit(benchmark::kMillisecond);

void Blend(benchmark::State& state)
{
    StartedEngine engine;
    for (auto _ : state)
        soundInterp(2, 0.5f);
    benchmark::DoNotOptimize(sound_out[0].load());
}
BENCHMARK(Blend)->Unit(benchmark::kMicrosecond);

// The forward transform of a blend alone.
void ForwardTransform(benchmark::State& state)
{
    StartedEngine engine;
    for (auto _ : state)
    {
        fftw_execute(fft_out_plan);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ForwardTransform)->Unit(benchmark::kMicrosecond);

void InverseTransforms(benchmark::State& state)
{
    StartedEngine engine;
    for (auto _ : state)
    {
        runInverseTransforms();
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
    StartedEngine engine;
    double pass = 0.0, transforms = 0.0, draws = 0.0;
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        modFFT();
        const auto t1 = Clock::now();
        runInverseTransforms();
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
    StartedEngine engine;
    std::vector<double> times;
    for (auto _ : state)
    {
        for (int i = 0; i < 100; i++)
        {
            const auto t0 = Clock::now();
            bwRatio = 0.3 + 0.007 * i;
            modFFT();
            soundInterp(1, 0.0f);
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
    }
    bwRatio = 1.0;
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["worst_ms"] = times.back();
}
BENCHMARK(Drag)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Start-up's engine work. Teardown, and forgetting what the planner learnt,
// happen outside the timed part so that every iteration starts cold.
void EngineStartUp(benchmark::State& state)
{
    QuietStdout quiet;
    for (auto _ : state)
    {
        fftwSetup();
        readAllFilesCMBFAST();
        findPeaks();
        modFFT();

        state.PauseTiming();
        fftwTeardown();
        fftw_forget_wisdom();
        state.ResumeTiming();
    }
}
BENCHMARK(EngineStartUp)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
