// The /skyhum/state message: the show state as liblo carries it. Only osc/
// (and the tests' controllers) read liblo's types.
#pragma once

#include "core/show_state.h"

#include <lo/lo.h>

namespace skyhum::osc
{
// The address and the type tags of the state message: the playing flag,
// the six slider values as floats, the data set's name.
constexpr const char* stateAddress = "/skyhum/state";
constexpr const char* stateTypes = "iffffffs";

// A new message holding `state`; the caller frees it.
lo_message newStateMessage(const core::ShowState& state);
// The state that the arguments of a message of types stateTypes carry, as a
// controller reads it back.
core::ShowState stateFromArguments(lo_arg** argv);
} // namespace skyhum::osc
