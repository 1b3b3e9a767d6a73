// The sizes the engine is built on. At 5996 samples a second bin k of a
// 5996-point transform sounds at k Hz, so multipole l sounds at l Hz, and a
// loop of six half-overlapping one-second segments lasts three seconds.
#pragma once

namespace skyhum::engine
{
constexpr int configurationCount = 5; // settings of the vacuum energy
constexpr int variantCount = 3;       // baryon fractions of each configuration
constexpr int modelCount = configurationCount * variantCount;
// Model index of configuration c (1..5) and variant v (0..2): (c−1)·3 + v.
constexpr int modelIndex(int configuration, int variant)
{
    return (configuration - 1) * variantCount + variant;
}

constexpr int sampleRate = 5996;                 // frames a second
constexpr int transformLength = sampleRate;      // samples of a segment and of a transform
constexpr int binCount = transformLength / 2 + 1; // bins 0..2998 of a real transform
constexpr int hop = transformLength / 2;          // 2998: segments overlap by half
constexpr int segmentCount = 6;                   // segments of one loop
constexpr int loopLength = segmentCount * hop;    // 17988 samples, three seconds

constexpr int peakSlots = 20; // peaks (and minima) recorded per model

// The band: the multipoles a pass keeps, low..high with both ends kept. It
// starts as wide as it can be, and the slider reaches no further.
constexpr int bandLowest = 40;
// 2999: the highest multipole the band may end at. It lies one past the last
// bin (2998), so the widest band keeps every bin from its low end up.
constexpr int highestMultipole = binCount;
} // namespace skyhum::engine
