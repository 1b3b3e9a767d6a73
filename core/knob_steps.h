// Where a hand turns a universe's knob: the mouse, the wheel and the keys
// land on the knob's grid, the whole multiples of its step (from the table
// of knobs) inside its range, and the range's two ends, so that values read
// back are round (A_s's 2.10, 2.12 …, not 2.108, 2.128 …) and the box's
// edges stay reachable. A value the knob is shown (from the remote control
// or the command line) is never put on the grid: these are only for what a
// hand does. No toolkit, so that the universe view and the page turn a knob
// alike.
#pragma once

#include <cstddef>

namespace skyhum::core
{
// The next point of the knob's grid from `value` in `direction` (+1 up, -1
// down); with `fine`, on a grid of a tenth of the step. A value between two
// points goes to the nearer one that way, so no point is ever skipped. Stays
// inside the knob's ends.
double knobStepped(std::size_t knob, double value, int direction, bool fine);
// The point of the knob's grid nearest to `value`, inside the knob's ends:
// where a drag lets go.
double knobSnapped(std::size_t knob, double value);
} // namespace skyhum::core
