// Where a hand turns a universe's knob: the mouse, the wheel and the keys
// land on the knob's grid (its minimum plus whole steps, from the table of
// knobs), so that values read back are round. A value the knob is shown
// (from the remote control or the command line) is never put on the grid:
// these are only for what a hand does. Plain C++, so that the rule can be
// checked without a window.
#pragma once

#include <cstddef>

namespace skyhum::ui
{
// The next point of the knob's grid from `value` in `direction` (+1 up, -1
// down); with `fine`, on a grid of a tenth of the step. A value between two
// points goes to the nearer one that way, so no point is ever skipped. Stays
// inside the knob's ends.
double knobStepped(std::size_t knob, double value, int direction, bool fine);
// The point of the knob's grid nearest to `value`, inside the knob's ends:
// where a drag lets go.
double knobSnapped(std::size_t knob, double value);
} // namespace skyhum::ui
