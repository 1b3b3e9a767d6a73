// skyhum-bench: the emulator's cost.
//
//   EmulatorSpectrum     one lensed TT spectrum, l = 2..3000, with the
//                        emulator's own buffers (no allocation), each
//                        iteration at another point of the box so that no
//                        cache of a previous answer could help
//   EmulatorWeightsLoad  reading and checking the shipped weights file
//
// The weights are read from emulator/ beside the executable, as the
// programs find them.
#include "data/data_location.h"
#include "emulator/emulator.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
using namespace skyhum::emulator;

Weights shippedWeights()
{
    return Weights::fromFirstFound(
        skyhum::data::shippedPathCandidates(skyhum::data::executableFolder(), shippedWeightsPath));
}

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
} // namespace
