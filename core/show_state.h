// What a show controller can read back: whether the sound plays, where every
// control stands and which data set is loaded, as the /skyhum/state message
// carries it, and the universe's values as /skyhum/universe carries them.
#pragma once

#include "universe_knobs.h"

#include <array>
#include <optional>
#include <string>

namespace skyhum::core
{
struct ShowState
{
    bool playing = false;
    float master = 0.0f;
    float config = 0.0f;
    float position = 0.0f;
    float peakWidth = 0.0f;
    float bandLow = 0.0f;
    float bandHigh = 0.0f;
    std::string dataSet;
    // The universe's seven values, in its knobs' order and units, while one
    // universe plays on its own (/skyhum/universe).
    std::optional<std::array<float, lambdaCdmKnobCount>> universe{};

    bool operator==(const ShowState& other) const
    {
        return playing == other.playing && master == other.master && config == other.config &&
               position == other.position && peakWidth == other.peakWidth && bandLow == other.bandLow &&
               bandHigh == other.bandHigh && dataSet == other.dataSet && universe == other.universe;
    }
    bool operator!=(const ShowState& other) const { return !(*this == other); }
};
} // namespace skyhum::core
