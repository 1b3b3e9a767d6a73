// The /skyhum/state message: the show state as liblo carries it. Only osc/
// (and the tests' controllers) read liblo's types.
#pragma once

#include "core/show_state.h"

#include <lo/lo.h>

#include <array>

namespace skyhum::osc
{
// The address and the type tags of the state message: the playing flag,
// the six slider values as floats, the data set's name.
constexpr const char* stateAddress = "/skyhum/state";
constexpr const char* stateTypes = "iffffffs";

// The universe's seven values, in its knobs' order, sent after the state
// whenever a universe plays on its own.
constexpr const char* universeAddress = "/skyhum/universe";
constexpr const char* universeTypes = "fffffff";

// A new message holding `state`; the caller frees it.
lo_message newStateMessage(const core::ShowState& state);
// The state that the arguments of a message of types stateTypes carry, as a
// controller reads it back.
core::ShowState stateFromArguments(lo_arg** argv);
// The same for the universe's values, and a controller's reading of them
// from a message of types universeTypes.
lo_message newUniverseMessage(const std::array<float, core::universeKnobCount>& values);
std::array<float, core::universeKnobCount> universeFromArguments(lo_arg** argv);
} // namespace skyhum::osc
