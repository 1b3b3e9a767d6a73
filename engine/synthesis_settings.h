// What a synthesis pass keeps of each spectrum, on its own so that code
// which only holds the settings (where the controls stand, the window that
// shows them) does not compile against the engine's FFT library.
#pragma once

#include "dimensions.h"

namespace skyhum::engine
{
// The bins within a peak's width (times the factor) of a peak, inside the
// band low..high.
struct SynthesisSettings
{
    int bandLow = bandLowest;
    int bandHigh = highestMultipole;
    double peakWidthFactor = 1.0;

    // Two passes with equal settings make the same loops.
    bool operator==(const SynthesisSettings& other) const
    {
        return bandLow == other.bandLow && bandHigh == other.bandHigh && peakWidthFactor == other.peakWidthFactor;
    }
    bool operator!=(const SynthesisSettings& other) const { return !(*this == other); }
};
} // namespace skyhum::engine
