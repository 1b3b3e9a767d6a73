// What a show controller can read back: whether the sound plays, where every
// control stands and which data set is loaded, as the /skyhum/state message
// carries it.
#pragma once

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

    bool operator==(const ShowState& other) const
    {
        return playing == other.playing && master == other.master && config == other.config &&
               position == other.position && peakWidth == other.peakWidth && bandLow == other.bandLow &&
               bandHigh == other.bandHigh && dataSet == other.dataSet;
    }
    bool operator!=(const ShowState& other) const { return !(*this == other); }
};
} // namespace skyhum::core
