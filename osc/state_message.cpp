// Building the /skyhum/state and /skyhum/universe messages from the show
// state, for the publisher to send.
#include "state_message.h"

namespace skyhum::osc
{
lo_message newStateMessage(const core::ShowState& state)
{
    // The adds below must stay in the order and types of stateTypes, "iffffffs", because liblo
    // builds the type tags from them and receivers read arguments by position.
    lo_message message = lo_message_new();
    lo_message_add_int32(message, state.playing ? 1 : 0);
    lo_message_add_float(message, state.master);
    lo_message_add_float(message, state.config);
    lo_message_add_float(message, state.position);
    lo_message_add_float(message, state.peakWidth);
    lo_message_add_float(message, state.bandLow);
    lo_message_add_float(message, state.bandHigh);
    // liblo copies the characters, so the message may outlive `state`.
    lo_message_add_string(message, state.dataSet.c_str());
    return message;
}

lo_message newUniverseMessage(const std::array<float, core::lambdaCdmKnobCount>& values)
{
    lo_message message = lo_message_new();
    // One "f" tag per knob: the array's length sets the count, so universeTypes must change with
    // lambdaCdmKnobCount.
    for (const float value : values)
        lo_message_add_float(message, value);
    return message;
}
} // namespace skyhum::osc
