// The checks --config, --position and --gain make, for values that come
// from elsewhere (a sweep's cues), against the table of controls.
#include "render_options.h"

#include "core/controls.h"
#include "whole_number.h"

#include <cmath>
#include <string>

namespace skyhum::render
{
using core::Control;
using core::rowOf;

namespace
{
std::optional<double> realIn(std::string_view text, double low, double high)
{
    double value = 0.0;
    if (!parseWhole(text, value) || !std::isfinite(value) || value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<int> configurationValue(std::string_view text)
{
    const core::ControlRow& row = rowOf(Control::Configuration);
    int value = 0;
    if (!parseWhole(text, value) || value < row.minimum || value > row.maximum)
        return std::nullopt;
    return value;
}

std::optional<double> positionValue(std::string_view text)
{
    return realIn(text, rowOf(Control::Position).minimum, rowOf(Control::Position).maximum);
}

std::optional<double> gainValue(std::string_view text)
{
    return realIn(text, rowOf(Control::Master).minimum, rowOf(Control::Master).maximum);
}

std::string allowedConfigurations()
{
    return core::allowedText(rowOf(Control::Configuration));
}

std::string allowedPositions()
{
    return core::allowedText(rowOf(Control::Position));
}

std::string allowedGains()
{
    return core::allowedText(rowOf(Control::Master));
}

// The position slider snaps every value to the nearest of its steps,
// half-way values upward. Rendering the snapped value means every file is
// a loop the program can actually play.
float snapPosition(double x)
{
    return static_cast<float>(core::snapped(rowOf(Control::Position), x));
}

} // namespace skyhum::render
