// One synthesis pass: masked spectra with random phases -> inverse FFTs ->
// triangular windows -> overlap-add into fifteen circular loops.
//
// Only the phase draws are sequential: they come from one generator, in the
// order models, segments, bins. One thread draws them all, in that order,
// into a buffer, while the others work out the masks and then make each
// segment as soon as its phases are drawn; everything after the draws
// depends on nothing but the segment or loop at hand, so it is spread over
// the engine's worker pool. Each piece computes exactly what the plain
// nested loops would, with the same operations in the same order, so the
// loops are the same to the bit however the pieces are shared out.
#include "engine_state.h"
#include "overlap_add.h"
#include "segment_window.h"
#include "sine_cosine.h"

#include <cmath>
#include <cstdlib>
#include <thread>

namespace skyhum::engine
{
namespace
{
constexpr int segmentTotal = modelCount * segmentCount;

// Waits, without sleeping, for a piece that another thread is running: the
// wait is short, and yielding lets that thread run where cores are few.
template <typename Ready>
void awaitPiece(Ready ready)
{
    while (!ready())
        std::this_thread::yield();
}

// The magnitude a bin keeps: its modulus when it sounds, 0 otherwise.
double maskedMagnitude(const PeakTable& table, int m, const fftw_complex* spectrum, int k,
                       const SynthesisSettings& settings)
{
    if (!binSounds(table, m, k, settings))
        return 0.0;
    return std::hypot(spectrum[k][0], spectrum[k][1]);
}

// Segment (m, j): its spectrum from the kept magnitudes and the drawn
// phases, its inverse transform, its window. cos and sin are taken only for
// bins that sound, in one call; a silent bin is 0 whatever its phase.
void makeSegment(EngineState& s, int m, int j)
{
    const double* const magnitude = s.keptMagnitude[m];
    const double* const phase = s.drawnPhase[m][j];
    fftw_complex* const sec = s.segmentInput[m][j].get();
    for (int k = 0; k < binCount; k++)
    {
        const double v = magnitude[k];
        if (v == 0.0)
        {
            sec[k][0] = 0.0;
            sec[k][1] = 0.0;
        }
        else
        {
            double sine = 0.0;
            double cosine = 0.0;
            sineAndCosine(phase[k], sine, cosine);
            sec[k][0] = v * cosine;
            sec[k][1] = v * sine;
        }
    }
    fftw_execute(s.segmentPlan[m][j]);
    windowSegment(s.segmentOutput[m][j].get());
}

// Loop m from its six windowed segments.
void assembleLoop(EngineState& s, int m)
{
    SegmentSamples segments{};
    for (int j = 0; j < segmentCount; j++)
        segments[static_cast<std::size_t>(j)] = s.segmentOutput[m][j].get();
    overlapAdd(segments, s.loop[m]);
}

// The largest absolute sample of loop m. The running maximum takes a value
// only when it is strictly greater, so a NaN never becomes the maximum.
double loudestOf(const EngineState& s, int m)
{
    double max = 0.0;
    for (int t = 0; t < loopLength; t++)
        if (std::fabs(s.loop[m][t]) > max)
            max = std::fabs(s.loop[m][t]);
    return max;
}

// The loudest sample over all loops; the maximum of the loops' maxima is
// the maximum over all samples, whatever the order.
double loudestOfAll(const EngineState& s)
{
    double max = 0.0;
    for (int m = 0; m < modelCount; m++)
        if (s.loudest[m] > max)
            max = s.loudest[m];
    return max;
}

// What the loops are divided by: the fixed full scale when there is one.
double scaleOf(const EngineState& s)
{
    return s.fullScale > 0.0 ? s.fullScale : loudestOfAll(s);
}

void scaleLoops(EngineState& s, double max)
{
    // All loops silent: they stay silent instead of becoming 0/0.
    if (max == 0.0)
        return;
    s.workers.run(modelCount, [&s, max](std::size_t m) {
        for (int t = 0; t < loopLength; t++)
            s.loop[m][t] /= max;
    });
}
} // namespace

bool binSounds(const PeakTable& table, int model, int bin, const SynthesisSettings& settings)
{
    const auto& peak = table.peak[static_cast<size_t>(model)];
    const auto& width = table.width[static_cast<size_t>(model)];
    bool nearPeak = false;
    for (size_t n = 0; n < peak.size() && peak[n] != 0; n++)
    {
        if (width[n] * settings.peakWidthFactor * 0.5 > std::abs(bin - peak[n]))
        {
            nearPeak = true;
            break;
        }
    }
    return nearPeak && bin >= settings.bandLow && bin <= settings.bandHigh;
}

void Engine::synthesise(const SynthesisSettings& settings)
{
    EngineState& s = *state_;
    s.segmentsDrawn.store(0, std::memory_order_relaxed);
    for (int m = 0; m < modelCount; m++)
    {
        s.maskReady[m].store(false, std::memory_order_relaxed);
        s.segmentsMade[m].store(0, std::memory_order_relaxed);
    }

    // Pieces are handed out in index order, so every piece that another
    // waits for has already been taken by a running thread: piece 0 draws
    // all phases, the next 15 work out the masks of models 0..14, the next
    // 90 make segments 0..89, and the last 15 assemble loops 0..14 and find
    // their loudest samples.
    constexpr int firstMask = 1;
    constexpr int firstSegment = firstMask + modelCount;
    constexpr int firstLoop = firstSegment + segmentTotal;
    constexpr int pieces = firstLoop + modelCount;
    s.workers.run(pieces, [&s, &settings](std::size_t index) {
        const int piece = static_cast<int>(index);
        if (piece == 0)
        {
            // Every bin draws its phase, sounding or not, so the sequence
            // of draws never depends on the settings.
            for (int n = 0; n < segmentTotal; n++)
            {
                double* const phase = s.drawnPhase[n / segmentCount][n % segmentCount];
                for (int k = 0; k < binCount; k++)
                    phase[k] = s.generator.nextPhase();
                s.segmentsDrawn.store(n + 1, std::memory_order_release);
            }
        }
        else if (piece < firstSegment)
        {
            const int m = piece - firstMask;
            const fftw_complex* const spectrum = s.spectrum[m].get();
            for (int k = 0; k < binCount; k++)
                s.keptMagnitude[m][k] = maskedMagnitude(s.peaks, m, spectrum, k, settings);
            s.maskReady[m].store(true, std::memory_order_release);
        }
        else if (piece < firstLoop)
        {
            const int n = piece - firstSegment;
            const int m = n / segmentCount;
            awaitPiece([&s, n] { return s.segmentsDrawn.load(std::memory_order_acquire) > n; });
            awaitPiece([&s, m] { return s.maskReady[m].load(std::memory_order_acquire); });
            makeSegment(s, m, n % segmentCount);
            s.segmentsMade[m].fetch_add(1, std::memory_order_release);
        }
        else
        {
            const int m = piece - firstLoop;
            awaitPiece([&s, m] { return s.segmentsMade[m].load(std::memory_order_acquire) == segmentCount; });
            assembleLoop(s, m);
            s.loudest[m] = loudestOf(s, m);
        }
    });
    scaleLoops(s, scaleOf(s));
}

void Engine::assembleLoops()
{
    EngineState& s = *state_;
    s.workers.run(modelCount, [&s](std::size_t m) { assembleLoop(s, static_cast<int>(m)); });
}

void Engine::normaliseLoops()
{
    EngineState& s = *state_;
    s.workers.run(modelCount, [&s](std::size_t m) { s.loudest[m] = loudestOf(s, static_cast<int>(m)); });
    scaleLoops(s, scaleOf(s));
}

void Engine::keepFullScale(double fullScale)
{
    state_->fullScale = fullScale;
}
} // namespace skyhum::engine
