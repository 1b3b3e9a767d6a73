// Where a launch puts the controls, for a show that must come back exactly
// where it wants after a restart. Each value is set through its slider as
// Program is made, as a user's moves would be; a value not given leaves
// its control at the usual start. The values are held by the controls' rows
// of the table (core/controls.h), so a control added there has its start
// value here without a new field.
#pragma once

#include "core/controls.h"

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

namespace skyhum::app
{
struct StartSettings
{
    // The start value of each control that takes one value, at its row of
    // the table, inside the row's range; the band's slot stays empty.
    std::array<std::optional<double>, core::controlCount> values{};
    // The band's low and high ends.
    std::optional<std::pair<int, int>> band;
    // Press Play once they are set.
    bool play = false;

    std::optional<double>& operator[](core::Control control) { return values[static_cast<std::size_t>(control)]; }
    const std::optional<double>& operator[](core::Control control) const
    {
        return values[static_cast<std::size_t>(control)];
    }
};

// The order in which a launch sets the controls, the order a cue sets them:
// the crossfade first, so that every later change fades as it will in the
// show, then configuration, position, master, the band and the peak width.
constexpr std::array<core::Control, core::controlCount> startOrder{
    core::Control::Crossfade, core::Control::Configuration, core::Control::Position,
    core::Control::Master,    core::Control::Band,          core::Control::PeakWidth,
};

constexpr bool startsEveryControl()
{
    for (const core::ControlRow& row : core::controlTable)
    {
        bool found = false;
        for (const core::Control control : startOrder)
            found = found || control == row.control;
        if (!found)
            return false;
    }
    return true;
}
static_assert(startsEveryControl(), "every control of the table has its place in the start order");
} // namespace skyhum::app
