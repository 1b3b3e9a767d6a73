// The /skyhum/state message: the show state as liblo carries it. Only osc/
// (and the tests' controllers, which read it back) see liblo's types.
#pragma once

#include "core/show_state.h"
#include "data_set_target.h"

#include <lo/lo.h>

#include <array>

namespace skyhum::osc
{
// The address and the type tags of the state message: the playing flag,
// the six slider values as floats, the data set's name.
constexpr const char* stateAddress = "/skyhum/state";
constexpr const char* stateTypes = "iffffffs";
// Where a controller asks for updates; a refusal starts with it.
constexpr const char* subscribeAddress = "/skyhum/subscribe";

// The universe's seven values, in its knobs' order, sent after the state
// whenever a universe plays on its own, on the address a universe is asked
// for on (data_set_target.h).
constexpr const char* universeTypes = "fffffff";

// A new message holding `state`; the caller frees it.
lo_message newStateMessage(const core::ShowState& state);
// The same for the universe's values.
lo_message newUniverseMessage(const std::array<float, core::lambdaCdmKnobCount>& values);
} // namespace skyhum::osc
