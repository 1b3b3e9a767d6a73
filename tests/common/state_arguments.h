// A controller's reading of the program's /skyhum/state and
// /skyhum/universe messages, the inverse of osc/state_message.h, for the
// tests' controllers.
#pragma once

#include "core/show_state.h"
#include "osc/lo_arguments.h"

#include <lo/lo.h>

#include <array>
#include <cstddef>

namespace skyhum::test
{
// The state that the arguments of a message of types osc::stateTypes carry.
inline core::ShowState stateFromArguments(lo_arg** argv)
{
    core::ShowState state;
    state.playing = osc::intAt(argv, 0) != 0;
    state.master = osc::floatAt(argv, 1);
    state.config = osc::floatAt(argv, 2);
    state.position = osc::floatAt(argv, 3);
    state.peakWidth = osc::floatAt(argv, 4);
    state.bandLow = osc::floatAt(argv, 5);
    state.bandHigh = osc::floatAt(argv, 6);
    state.dataSet = reinterpret_cast<const char*>(argv[7]);
    return state;
}

// The universe's values from a message of types osc::universeTypes.
inline std::array<float, core::lambdaCdmKnobCount> universeFromArguments(lo_arg** argv)
{
    std::array<float, core::lambdaCdmKnobCount> values{};
    for (std::size_t knob = 0; knob < values.size(); knob++)
        values[knob] = osc::floatAt(argv, static_cast<int>(knob));
    return values;
}
} // namespace skyhum::test
