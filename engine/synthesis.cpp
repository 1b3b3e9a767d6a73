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
#include "engine.h"
#include "engine_pool.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace
{
// The phases of the pass being made, draw (6 m + j) 2999 + k at [m][j][k].
double drawnPhase[15][6][2999];
// The masked magnitudes of the pass being made; all six segments of a model
// share them.
double keptMagnitude[15][2999];
// The loudest sample of each loop, found while the loop is assembled.
double loudest[15];
// Progress of the pass being made: segments whose phases are drawn, for
// each model whether its masked magnitudes are ready, and how many of its
// segments are made.
std::atomic<int> segmentsDrawn{0};
std::atomic<bool> maskReady[15];
std::atomic<int> segmentsMade[15];

// Waits, without sleeping, for a piece that another thread is running: the
// wait is short, and yielding lets that thread run where cores are few.
template <typename Ready>
void awaitPiece(Ready ready)
{
    while (!ready())
        std::this_thread::yield();
}

// The magnitude a bin of model m keeps: its modulus when it lies inside the
// window of some peak (peak width x bwRatio, halved, strictly greater than
// the distance) and inside the band freq_HP..freq_LP; 0 otherwise.
double maskedMagnitude(int m, int k)
{
    bool nearPeak = false;
    for (int n = 0; n < 20 && peak[m][n] != 0; n++)
    {
        if (peakBW[m][n] * bwRatio * 0.5 > std::abs(k - peak[m][n]))
        {
            nearPeak = true;
            break;
        }
    }
    if (!nearPeak || k < freq_HP || k > freq_LP)
        return 0.0;
    return std::hypot(fft[m][k][0], fft[m][k][1]);
}

// The triangular window, worked out once: the same divisions every pass
// would otherwise repeat for all 90 segments.
struct Window
{
    double value[5996];
    Window()
    {
        for (int t = 0; t < 5996; t++)
            value[t] = t <= 2997 ? t / 2998.0 : 2.0 - t / 2998.0;
    }
};
const Window window;

void windowSegment(double* s)
{
    for (int t = 0; t < 5996; t++)
        s[t] *= window.value[t];
}

// sin and cos of one angle. glibc's sincos shares the argument reduction of
// the two and gives exactly the values sin and cos give, in about 60 % of
// their time; other C libraries make no such promise.
inline void sineAndCosine(double x, double& sine, double& cosine)
{
#if defined(__GLIBC__)
    ::sincos(x, &sine, &cosine);
#else
    sine = std::sin(x);
    cosine = std::cos(x);
#endif
}

// Segment `index` = 6 m + j: its spectrum from the kept magnitudes and the
// drawn phases, its inverse transform, its window. cos and sin are taken
// only for bins that sound, in one call; a silent bin is 0 whatever its
// phase.
void makeSegment(std::size_t index)
{
    const int m = static_cast<int>(index / 6);
    const int j = static_cast<int>(index % 6);
    const double* const magnitude = keptMagnitude[m];
    const double* const phase = drawnPhase[m][j];
    fftw_complex* const sec = fft_sec[m][j];
    for (int k = 0; k < 2999; k++)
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
    fftw_execute(ifft_plan_sec[m][j]);
    windowSegment(sound_sec[m][j]);
}

// Loop m from its six windowed segments. The second half of the previous
// segment (segment 5 for the first) overlaps the first half of each one:
// the loop is circular.
void assembleLoop(int m)
{
    for (int j = 0; j < 6; j++)
    {
        const int p = j >= 1 ? j - 1 : 5;
        const double* const first = sound_sec[m][j];
        const double* const second = sound_sec[m][p] + 2998;
        double* const out = sound_overlap[m] + j * 2998;
        for (int t = 0; t < 2998; t++)
            out[t] = first[t] + second[t];
    }
}

// The largest absolute sample of loop m. The running maximum takes a value
// only when it is strictly greater, so a NaN never becomes the maximum.
double loudestOf(int m)
{
    double max = 0.0;
    for (int t = 0; t < 17988; t++)
        if (std::fabs(sound_overlap[m][t]) > max)
            max = std::fabs(sound_overlap[m][t]);
    return max;
}

// The loudest sample over all loops; the maximum of the loops' maxima is
// the maximum over all samples, whatever the order.
double loudestOfAll()
{
    double max = 0.0;
    for (int m = 0; m < 15; m++)
        if (loudest[m] > max)
            max = loudest[m];
    return max;
}

void scaleLoops(double max)
{
    // All loops silent: they stay silent instead of becoming 0/0.
    if (max == 0.0)
        return;
    engineWorkers().run(15, [max](std::size_t m) {
        for (int t = 0; t < 17988; t++)
            sound_overlap[m][t] /= max;
    });
}
} // namespace

double dRand()
{
    return static_cast<double>(engineRand()) / 2147483647.0;
}

void modFFT()
{
    segmentsDrawn.store(0, std::memory_order_relaxed);
    for (int m = 0; m < 15; m++)
    {
        maskReady[m].store(false, std::memory_order_relaxed);
        segmentsMade[m].store(0, std::memory_order_relaxed);
    }

    // Pieces are handed out in index order, so every piece that another
    // waits for has already been taken by a running thread: piece 0 draws
    // all phases, pieces 1..15 work out the masks of models 0..14, pieces
    // 16..105 make segments 0..89, and pieces 106..120 assemble loops 0..14
    // and find their loudest samples.
    engineWorkers().run(1 + 15 + 90 + 15, [](std::size_t piece) {
        if (piece == 0)
        {
            // Every bin draws its phase, sounding or not, so the sequence
            // of draws never depends on the settings.
            for (int s = 0; s < 90; s++)
            {
                double* const phase = drawnPhase[s / 6][s % 6];
                for (int k = 0; k < 2999; k++)
                    phase[k] = randomPhase();
                segmentsDrawn.store(s + 1, std::memory_order_release);
            }
        }
        else if (piece <= 15)
        {
            const int m = static_cast<int>(piece) - 1;
            for (int k = 0; k < 2999; k++)
                keptMagnitude[m][k] = maskedMagnitude(m, k);
            maskReady[m].store(true, std::memory_order_release);
        }
        else if (piece <= 105)
        {
            const int s = static_cast<int>(piece) - 16;
            awaitPiece([s] { return segmentsDrawn.load(std::memory_order_acquire) > s; });
            awaitPiece([s] { return maskReady[s / 6].load(std::memory_order_acquire); });
            makeSegment(static_cast<std::size_t>(s));
            segmentsMade[s / 6].fetch_add(1, std::memory_order_release);
        }
        else
        {
            const int m = static_cast<int>(piece) - 106;
            awaitPiece([m] { return segmentsMade[m].load(std::memory_order_acquire) == 6; });
            assembleLoop(m);
            loudest[m] = loudestOf(m);
        }
    });
    scaleLoops(loudestOfAll());
}

void windowSounds()
{
    engineWorkers().run(90, [](std::size_t index) { windowSegment(sound_sec[index / 6][index % 6]); });
}

void writeTotalSounds()
{
    engineWorkers().run(15, [](std::size_t m) { assembleLoop(static_cast<int>(m)); });
}

void normTotalSounds()
{
    engineWorkers().run(15, [](std::size_t m) { loudest[m] = loudestOf(static_cast<int>(m)); });
    scaleLoops(loudestOfAll());
}
