// skyhum-bench: the emulator's cost.
//
//   EmulatorSpectrum     one lensed TT spectrum, l = 2..3000, with the
//                        emulator's own buffers (no allocation), each
//                        iteration at another point of the box so that no
//                        cache of a previous answer could help
//   EmulatorWeightsLoad  reading and checking the shipped weights file
//   TextbookSpectrum     the same for the textbook box (Ω_Λ, Ω_b/Ω_m, Ω_k),
//                        at points spread over the box, Ω_m's edge included
//   TextbookWeightsLoad  reading and checking its weights file
//   UniverseSetReady     a universe set asked of the set loader until its
//                        engine is ready to play: fifteen spectra, the
//                        start-up work and its first pass
//   UniverseMove         one move of a universe's knobs: its spectrum
//                        emulated and the loop it plays made again
//                        (UniverseVoice) into a played loop with its
//                        spectrum, each iteration at another point
//
// The weights are read from emulator/ beside the executable, as the
// programs find them.
#include "core/control_state.h"
#include "core/set_loader.h"
#include "core/shipped_weights.h"
#include "core/universe_voice.h"
#include "emulator/emulator.h"
#include "emulator/textbook_emulator.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>

namespace
{
using namespace skyhum::emulator;

using skyhum::core::shippedWeights;

// Points spread over the box, drawn once.
std::vector<Parameters> pointsInTheBox(std::size_t count)
{
    std::mt19937 random(20261216);
    std::vector<Parameters> points;
    for (std::size_t n = 0; n < count; ++n)
    {
        std::array<double, parameterCount> v{};
        for (std::size_t i = 0; i < parameterCount; ++i)
            v[i] = std::uniform_real_distribution<double>(box[i].lower, box[i].upper)(random);
        points.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6]});
    }
    return points;
}

void EmulatorSpectrum(benchmark::State& state)
{
    Emulator emulator(shippedWeights());
    const auto points = pointsInTheBox(64);
    std::size_t next = 0;
    for (auto _ : state)
    {
        const auto& spectrum = emulator.spectrum(points[next]);
        benchmark::DoNotOptimize(spectrum.data());
        next = (next + 1) % points.size();
    }
}
BENCHMARK(EmulatorSpectrum)->Unit(benchmark::kMicrosecond);

void EmulatorWeightsLoad(benchmark::State& state)
{
    for (auto _ : state)
    {
        auto weights = shippedWeights();
        benchmark::DoNotOptimize(weights.nodes().data());
    }
}
BENCHMARK(EmulatorWeightsLoad)->Unit(benchmark::kMillisecond);

// Points spread over the textbook box, drawn once; those with too little
// matter are drawn again.
std::vector<TextbookParameters> pointsInTheTextbookBox(std::size_t count)
{
    std::mt19937 random(20261218);
    std::vector<TextbookParameters> points;
    while (points.size() < count)
    {
        std::array<double, textbookParameterCount> v{};
        for (std::size_t i = 0; i < textbookParameterCount; ++i)
            v[i] = std::uniform_real_distribution<double>(textbookBox[i].lower, textbookBox[i].upper)(random);
        const TextbookParameters point{v[0], v[1], v[2]};
        if (insideTextbookBox(point))
            points.push_back(point);
    }
    return points;
}

void TextbookSpectrum(benchmark::State& state)
{
    TextbookEmulator emulator(skyhum::core::shippedTextbookWeights());
    const auto points = pointsInTheTextbookBox(64);
    std::size_t next = 0;
    for (auto _ : state)
    {
        const auto& spectrum = emulator.spectrum(points[next]);
        benchmark::DoNotOptimize(spectrum.data());
        next = (next + 1) % points.size();
    }
}
BENCHMARK(TextbookSpectrum)->Unit(benchmark::kMicrosecond);

void TextbookWeightsLoad(benchmark::State& state)
{
    for (auto _ : state)
    {
        auto weights = skyhum::core::shippedTextbookWeights();
        benchmark::DoNotOptimize(weights.nodes().data());
    }
}
BENCHMARK(TextbookWeightsLoad)->Unit(benchmark::kMillisecond);

// A computed set, from the request to an engine ready to swap in: the
// loader's thread emulates the fifteen spectra and runs the start-up work
// and its pass, as when a controller sends /skyhum/universe. The weights
// are read at the first request, before the timing starts.
void UniverseSetReady(benchmark::State& state)
{
    std::mutex mutex;
    std::condition_variable woken;
    bool ready = false;
    skyhum::core::ShippedWeights weights;
    skyhum::core::SetLoader loader(
        [&] {
            const std::lock_guard<std::mutex> lock(mutex);
            ready = true;
            woken.notify_one();
        },
        weights);
    const auto request = [&](const std::string& text) {
        skyhum::core::SetRequest universe;
        universe.argument = text;
        universe.describesUniverse = true;
        loader.load(std::move(universe));
        std::unique_lock<std::mutex> lock(mutex);
        woken.wait(lock, [&] { return ready; });
        ready = false;
        lock.unlock();
        auto done = loader.take();
        if (!done || done->error)
            throw std::runtime_error("the universe set was not made");
        return done;
    };
    request("x=omega_b:0.015:0.030");
    int step = 0;
    for (auto _ : state)
    {
        // Another set each time, as a lecturer's next request would be.
        auto done = request("x=omega_b:0.015:0.030 y=h:0.60:0.80 n_s=" + std::to_string(0.90 + 0.01 * (step++ % 10)));
        state.PauseTiming();
        done.reset(); // the engine goes outside the timing, as the program drops it later
        state.ResumeTiming();
    }
}
BENCHMARK(UniverseSetReady)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a knob's move costs the thread that makes the next loop, with the
// band and the peak width as they stand after start-up: the loop written
// where the callback plays from, and its spectrum for the view, as the
// program does it.
void UniverseMove(benchmark::State& state)
{
    skyhum::core::UniverseVoice voice(shippedWeights());
    const auto settings = skyhum::core::ControlState{}.synthesis;
    const auto points = pointsInTheBox(64);
    const auto played = std::make_unique<skyhum::engine::PlayedLoop>();
    std::size_t next = 0;
    for (auto _ : state)
    {
        voice.makeLoop(skyhum::core::lambdaCdmPoint(points[next]), settings, *played);
        benchmark::DoNotOptimize(voice.spectrum());
        next = (next + 1) % points.size();
    }
}
BENCHMARK(UniverseMove)->Unit(benchmark::kMillisecond);
} // namespace
