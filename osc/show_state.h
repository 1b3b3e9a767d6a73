// What a show controller can read back: whether the sound plays, where every
// slider stands and which data set is loaded, as the /skyhum/state message
// carries it.
#pragma once

#include <lo/lo.h>

#include <string>

namespace skyhum::osc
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

// The address and the type tags of the state message: the playing flag,
// the six slider values as floats, the data set's name.
constexpr const char* stateAddress = "/skyhum/state";
constexpr const char* stateTypes = "iffffffs";

// A new message holding `state`; the caller frees it.
lo_message newStateMessage(const ShowState& state);
// The state that the arguments of a message of types stateTypes carry, as a
// controller reads it back.
ShowState stateFromArguments(lo_arg** argv);
} // namespace skyhum::osc
