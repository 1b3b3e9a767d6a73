// Which control a key moves, from the table of controls: the digits choose
// the configuration, the arrows step the position and the master volume.
// Kept apart from the window so that what a key does can be checked
// without one.
#pragma once

#include "core/controls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace skyhum::ui
{
struct KeyMove
{
    core::Control control;
    // The value itself (a digit), or a step to add to the control's value.
    bool stepped;
    double value;
};

// What `key` does to a control; nothing for a key that moves none.
std::optional<KeyMove> keyMove(const juce::KeyPress& key);
} // namespace skyhum::ui
