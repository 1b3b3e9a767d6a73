// What every way in drives: the program's controls, seen without the widgets
// that show them, so that the remote control, the keys, the panel and the
// launch options reach them through one entry, and the remote control can be
// tested with a stand-in.
#pragma once

#include "controls.h"
#include "show_state.h"

#include <cstddef>

namespace skyhum::core
{
// What became of a knob sent to the universe playing.
enum class KnobTurn
{
    turned,     // it stands where it was sent, limited to the box
    noUniverse, // no universe plays alone: nothing changed
    otherBox,   // the knob turns the other box's universes: nothing changed
};

// Called only on the GUI thread (the delivery thread of the remote control).
class ShowTarget
{
public:
    virtual ~ShowTarget() = default;
    // A control that takes one value: limited to its range (an infinity to
    // the nearer end), snapped to its step, and acted on before the call
    // returns. Not for the band.
    virtual void setValue(Control control, double value) = 0;
    // The band's two ends, each limited to the band's range; low <= high.
    virtual void setBand(double low, double high) = 0;
    // A knob of the universe playing (universeKnobTable's index), in the
    // knob's unit, limited to the box; changing nothing while no universe
    // plays (as for a target that never plays one) or while one of the other
    // box plays, and saying which.
    virtual KnobTurn setKnob(std::size_t, double) { return KnobTurn::noUniverse; }
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual ShowState state() const = 0;
};
} // namespace skyhum::core
