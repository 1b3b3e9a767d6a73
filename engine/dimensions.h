// The sizes the engine is built on. At 5996 samples a second bin k of a
// 5996-point transform sounds at k Hz, so multipole l sounds at l Hz, and a
// loop of six half-overlapping one-second segments lasts three seconds.
#pragma once

namespace skyhum::engine
{
constexpr int configurationCount = 5; // settings of the vacuum energy
constexpr int variantCount = 3;       // baryon fractions of each configuration
constexpr int modelCount = configurationCount * variantCount;

constexpr int sampleRate = 5996;                 // frames a second
constexpr int transformLength = sampleRate;      // samples of a segment and of a transform
constexpr int binCount = transformLength / 2 + 1; // bins 0..2998 of a real transform
constexpr int hop = transformLength / 2;          // 2998: segments overlap by half
constexpr int segmentCount = 6;                   // segments of one loop
constexpr int loopLength = segmentCount * hop;    // 17988 samples, three seconds

constexpr int peakSlots = 20; // peaks (and minima) recorded per model

constexpr int bandLowest = 40;       // the band's lowest kept bin at start
constexpr int bandHighestAtStart = 3000; // the band's highest kept bin before the slider speaks
} // namespace skyhum::engine
