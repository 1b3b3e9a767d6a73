// Every control of Skyhum, declared once: its range and step, where it
// starts, its words, its OSC address, its keys and its command-line options.
// The sliders, both command lines, the remote control, the keys, the
// tooltips, --help and the manual pages all read this table, so that a
// control cannot mean one thing on the panel and another on the command
// line. Plain C++, no toolkit and no OSC library, so every part may read it.
#pragma once

#include "engine/dimensions.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace skyhum::core
{
// The controls. The first four take one value each; the band takes two.
// The crossfade is set at launch only: no slider, key or address moves it.
enum class Control
{
    Master,
    Configuration,
    Position,
    PeakWidth,
    Band,
    Crossfade,
};
constexpr std::size_t controlCount = 6;
// The controls that take one value and move while the program runs (the
// panel, the keys and the remote control), which come first.
constexpr std::size_t singleValueControlCount = 4;

// Which keys move a control, when the window has the focus.
enum class Keys
{
    None,
    Digits,    // the digit keys choose the value itself
    LeftRight, // Left and Right step it down and up
    UpDown,    // Down and Up step it down and up
};

struct ControlRow
{
    Control control;
    // What it is, in words, for help texts and tooltips: "master volume".
    const char* words;
    double minimum;
    double maximum;
    // The slider's step; every value a control takes is on it.
    double step;
    bool whole; // whole numbers only (the configuration, the band's ends)
    // Where its slider starts; for the band, its top (its bottom starts at
    // the minimum).
    double start;
    // What the sound uses until its slider first speaks: the peak width
    // sounds whole (1) although its slider starts at 0.7.
    double inEffectAtStart;
    // Its OSC address, and its options in skyhum and in skyhum-render;
    // empty where there is none.
    const char* oscAddress;
    const char* launchOption;
    const char* renderOption;
    // The name of an option's value in help texts: "N", "X", "LO:HI".
    const char* valueName;
    Keys keys;
    // A key's step, and with Shift held (0: Shift makes no difference).
    double keyStep;
    double fineKeyStep;
};

inline constexpr std::array<ControlRow, controlCount> controlTable{{
    {Control::Master, "master volume", 0.0, 1.0, 0.01, false, 0.5, 0.5, "/skyhum/master", "master", "gain", "G",
     Keys::UpDown, 0.05, 0.0},
    {Control::Configuration, "configuration", 1.0, engine::configurationCount, 1.0, true, 1.0, 1.0, "/skyhum/config", "config", "config",
     "N", Keys::Digits, 0.0, 0.0},
    // The position runs over the variants of a configuration.
    {Control::Position, "position", 0.0, engine::variantCount - 1, 0.001, false, 0.0, 0.0, "/skyhum/position", "position", "position",
     "X", Keys::LeftRight, 0.1, 0.01},
    {Control::PeakWidth, "peak width", 0.01, 1.0, 0.0001, false, 0.7, 1.0, "/skyhum/peakwidth", "peak-width",
     "peak-width", "F", Keys::None, 0.0, 0.0},
    // The band starts as wide as it may be.
    {Control::Band, "band", engine::bandLowest, engine::highestMultipole, 1.0, true, engine::highestMultipole,
     engine::highestMultipole, "/skyhum/band", "band", "band", "LO:HI", Keys::None, 0.0, 0.0},
    // Milliseconds over which a change of loop fades from the old to the
    // new; 0 changes at once, as the program always has.
    {Control::Crossfade, "crossfade", 0.0, 1000.0, 1.0, true, 0.0, 0.0, "", "crossfade", "", "MS", Keys::None, 0.0,
     0.0},
}};

// The rows are in the order of the enum.
constexpr const ControlRow& rowOf(Control control)
{
    return controlTable[static_cast<std::size_t>(control)];
}
static_assert(rowOf(Control::Band).control == Control::Band && rowOf(Control::Master).control == Control::Master &&
                  rowOf(Control::Crossfade).control == Control::Crossfade,
              "the table's rows follow the enum");

// Whether the panel, the keys and the remote control move it while the
// program runs; the others are set when it starts.
constexpr bool movesLive(const ControlRow& row)
{
    return row.oscAddress[0] != '\0';
}

// The frames a crossfade of `milliseconds` lasts at the engine's rate,
// rounded: 20 ms is 120 frames.
int crossfadeFrames(double milliseconds);

// The control an option of skyhum, or of skyhum-render, sets; null for an
// option that sets none.
const ControlRow* rowWithLaunchOption(std::string_view option);
const ControlRow* rowWithRenderOption(std::string_view option);

// A value as the control's slider takes it: limited to the range (an
// infinity to the nearer end), then snapped to the nearest step from the
// minimum, half-way upward. Not for NaN, which no control takes.
double snapped(const ControlRow& row, double value);

// A number as the help texts write it: "0.5", "2999", "0.01".
std::string numberText(double value);
// The range in help's short form: "1..5", "0.01..1".
std::string rangeText(const ControlRow& row);
// What an option's value must be, for error messages:
// "a whole number from 1 to 5", "a number from 0 to 2",
// "LO:HI, whole numbers with 40 <= LO <= HI <= 2999".
std::string allowedText(const ControlRow& row);
} // namespace skyhum::core
