/*
 * Builds the tooltips and view texts from the values passed in, keeping no state between calls.
 * The peak width at start and the highest configuration number are read from core's table of
 * controls, so these words follow the table when it changes. A label given for a model slider
 * replaces the numbered text altogether.
 */
#include "plain_words.h"

#include "core/controls.h"

#include <cmath>
#include <cstdio>

namespace skyhum::ui::words
{
namespace
{
std::string twoDecimals(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}
} // namespace

std::string masterTooltip(double volume)
{
    return "Master volume: " + twoDecimals(volume);
}

std::string peakWidthTooltip(double shown, bool moved)
{
    const std::string what = "Peak width: how much of each acoustic peak sounds";
    if (moved)
        return what + " (" + twoDecimals(shown) + ")";
    const double atStart = core::rowOf(core::Control::PeakWidth).inEffectAtStart;
    return what + " (whole peaks, " + twoDecimals(atStart) + ", until you move it; it shows " + twoDecimals(shown) +
           ")";
}

std::string bandTooltip(int low, int high)
{
    const std::string l = std::to_string(low);
    const std::string h = std::to_string(high);
    // The same two numbers serve twice because multipole l sounds at l Hz.
    return "Band: multipoles " + l + " to " + h + " sound (" + l + "\u2013" + h + " Hz)";
}

std::string configurationTooltip(int configuration, const std::string& label)
{
    if (!label.empty())
        return label;
    return "Configuration " + std::to_string(configuration) + " of " +
           core::numberText(core::rowOf(core::Control::Configuration).maximum);
}

std::string positionTooltip(double position, const std::string& label)
{
    if (!label.empty())
        return label;
    char where[16];
    std::snprintf(where, sizeof where, "%.3f", position);
    const double lower = std::floor(position);
    // Positions count from 0 and variants from 1: position 1.0 gives "Variant 2 of 3 (position
    // 1.000)", while 0.25 has a floor of 0 and gives "Between variants 1 and 2 (position 0.250)".
    if (position == lower)
        return "Variant " + std::to_string(static_cast<int>(lower) + 1) + " of 3 (position " + where + ")";
    return "Between variants " + std::to_string(static_cast<int>(lower) + 1) + " and " +
           std::to_string(static_cast<int>(lower) + 2) + " (position " + where + ")";
}

std::string transport(bool playing)
{
    return playing ? "Playing" : "Stopped";
}

std::string masterVolume(float volume)
{
    return "Master volume " + twoDecimals(static_cast<double>(volume));
}
} // namespace skyhum::ui::words
