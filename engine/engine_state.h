// What an Engine owns, inside the engine only. Each FFTW plan stays bound
// to its own buffers, so distinct plans run at once.
#pragma once

#include "engine.h"
#include "fftw_array.h"
#include "worker_pool.h"

#include <atomic>

namespace skyhum::engine
{
struct EngineState
{
    EngineState();
    ~EngineState();
    EngineState(const EngineState&) = delete;
    EngineState& operator=(const EngineState&) = delete;

    // First made, last gone: the helpers are joined before any buffer they
    // work on is freed.
    PhaseGenerator generator;
    PeakTable peaks;

    FftwArray<fftw_complex> spectrum[modelCount];                // binCount each
    FftwArray<fftw_complex> segmentInput[modelCount][segmentCount]; // binCount each
    FftwArray<double> segmentOutput[modelCount][segmentCount];   // transformLength each
    fftw_plan segmentPlan[modelCount][segmentCount]{};
    FftwArray<double> blendInput;    // transformLength
    FftwArray<double> blendSpectrum; // transformLength, half-complex
    fftw_plan blendPlan = nullptr;

    double loop[modelCount][loopLength]{};
    // The raw sample a pass scales to 1; 0: the loudest of the fifteen loops.
    double fullScale = 0.0;

    // Scratch of the pass being made: the phases drawn for segment j of
    // model m at [m][j][k], the masked magnitudes all six segments of a
    // model share, and each loop's loudest sample.
    double drawnPhase[modelCount][segmentCount][binCount]{};
    double keptMagnitude[modelCount][binCount]{};
    double loudest[modelCount]{};
    // Progress of the pass: segments whose phases are drawn, for each model
    // whether its masked magnitudes are ready, how many of its segments are
    // made.
    std::atomic<int> segmentsDrawn{0};
    std::atomic<bool> maskReady[modelCount]{};
    std::atomic<int> segmentsMade[modelCount]{};

    skyhum::WorkerPool workers; // last made, first gone
};
} // namespace skyhum::engine
