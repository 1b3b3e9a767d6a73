// Where the controls stand: the one copy the program holds and every way in
// changes (the panel only shows it), and what a change asks for. Changing a
// value here does what moving its slider did: the value is limited and
// snapped, and a value that stays where it was changes nothing. The
// engine's part of it is in engine_catch_up.h, so that the window, which
// shows where the controls stand, compiles without the engine.
#pragma once

#include "controls.h"
#include "universe_knobs.h"
#include "universe_point.h"
#include "engine/synthesis_settings.h"

#include <cstddef>
#include <optional>

namespace skyhum::core
{
struct ControlState
{
    int configuration = static_cast<int>(rowOf(Control::Configuration).start);
    double position = rowOf(Control::Position).start;
    // What a synthesis pass uses: the band, and the peak width in effect.
    engine::SynthesisSettings synthesis{static_cast<int>(rowOf(Control::Band).minimum),
                                        static_cast<int>(rowOf(Control::Band).start),
                                        rowOf(Control::PeakWidth).inEffectAtStart};
    double master = rowOf(Control::Master).start;
    // Milliseconds over which the sound fades to a new loop; 0: at once.
    double crossfade = rowOf(Control::Crossfade).start;
    // What the peak-width slider shows; it is in effect once it has moved.
    double peakWidthShown = rowOf(Control::PeakWidth).start;
    bool peakWidthMoved = false;
    // Where the universe view's knobs stand while one universe plays on its
    // own; none while the set plays as the panel has it.
    std::optional<UniversePoint> universePoint{};

    // The value a single-value control holds, as its slider shows it.
    double value(Control control) const;
};

// What a change asks of the engine and the output.
struct Changes
{
    bool master = false;    // the gain
    bool crossfade = false; // how the sound goes over to a new loop
    bool model = false;     // a blend
    bool synthesis = false; // a synthesis pass, then a blend
    bool universe = false;  // the universe's loop, made again
    // Not a change: the knob asked for turns the other box's universes than
    // the one playing, so nothing moved.
    bool otherBox = false;

    bool any() const { return master || crossfade || model || synthesis || universe; }
};

// Sets a single-value control (not the band).
Changes setValue(ControlState& state, Control control, double value);
// Sets the band's ends (swapped when the high one is below the low one).
Changes setBand(ControlState& state, double low, double high);

// Turns a knob of the universe playing, limited to the box; nothing while
// no universe plays, nor when the knob is of the other box (otherBox says so).
Changes setKnob(ControlState& state, std::size_t knob, double value);
} // namespace skyhum::core
