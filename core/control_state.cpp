// Where the controls stand, and what each change asks for.
#include "control_state.h"

#include <utility>

namespace skyhum::core
{
// The width reported is the one shown, which can differ from synthesis.peakWidthFactor until the
// slider first moves. The band has two ends and so no single value: it reads as 0.
double ControlState::value(Control control) const
{
    switch (control)
    {
    case Control::Master:
        return master;
    case Control::Configuration:
        return configuration;
    case Control::Position:
        return position;
    case Control::PeakWidth:
        return peakWidthShown;
    case Control::Crossfade:
        return crossfade;
    case Control::Band:
        break;
    }
    return 0.0;
}

// Snaps the value to the control's row before comparing it with the state, so a move that snaps
// back to the present value asks for no work. Band leaves the state alone, as it needs both ends
// and goes through setBand.
Changes setValue(ControlState& state, Control control, double value)
{
    const double v = snapped(rowOf(control), value);
    Changes changes;
    switch (control)
    {
    case Control::Master:
        changes.master = v != state.master;
        state.master = v;
        break;
    case Control::Configuration:
        changes.model = static_cast<int>(v) != state.configuration;
        state.configuration = static_cast<int>(v);
        break;
    case Control::Position:
        changes.model = v != state.position;
        state.position = v;
        break;
    case Control::PeakWidth:
        // The slider speaks only when its value changes: the width it shows
        // at the start comes into effect only once it moves away and back.
        if (v != state.peakWidthShown)
        {
            state.peakWidthShown = v;
            state.peakWidthMoved = true;
            state.synthesis.peakWidthFactor = v;
            changes.synthesis = changes.model = true;
        }
        break;
    case Control::Crossfade:
        changes.crossfade = v != state.crossfade;
        state.crossfade = v;
        break;
    case Control::Band:
        break;
    }
    return changes;
}

// Takes the ends in either order: 40 and 10 are handled as 10 and 40. Both are snapped and cut to
// whole numbers before the comparison, so a drag too small to shift either end reports no change.
Changes setBand(ControlState& state, double low, double high)
{
    if (high < low)
        std::swap(low, high);
    const ControlRow& band = rowOf(Control::Band);
    const int lower = static_cast<int>(snapped(band, low));
    const int upper = static_cast<int>(snapped(band, high));
    Changes changes;
    if (lower == state.synthesis.bandLow && upper == state.synthesis.bandHigh)
        return changes;
    state.synthesis.bandLow = lower;
    state.synthesis.bandHigh = upper;
    changes.synthesis = changes.model = true;
    return changes;
}

// Does nothing unless the state holds a single universe.
Changes setKnob(ControlState& state, std::size_t knob, double value)
{
    Changes changes;
    if (!state.universePoint)
        return changes;
    if (universeKnobTable.at(knob).box != state.universePoint->box)
    {
        // A knob of another box cannot turn this point: the state stays as it was, the value is
        // not kept, and only the flag tells the caller.
        changes.otherBox = true;
        return changes;
    }
    const UniversePoint turned = withKnob(*state.universePoint, knob, value);
    // Compared before the new point is stored, or the two would always be equal.
    changes.universe = turned != *state.universePoint;
    state.universePoint = turned;
    return changes;
}
} // namespace skyhum::core
