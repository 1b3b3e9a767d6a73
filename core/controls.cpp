#include "controls.h"

#include "engine/dimensions.h"

#include <cmath>
#include <cstdio>

namespace skyhum::core
{
const ControlRow* rowWithLaunchOption(std::string_view option)
{
    for (const ControlRow& row : controlTable)
        if (!option.empty() && option == row.launchOption)
            return &row;
    return nullptr;
}

const ControlRow* rowWithRenderOption(std::string_view option)
{
    for (const ControlRow& row : controlTable)
        if (!option.empty() && option == row.renderOption)
            return &row;
    return nullptr;
}

// Limited first, as the panel has always limited a value before its slider
// took it; then the arithmetic of JUCE's NormalisableRange::snapToLegalValue,
// which the sliders use, so that a value set here is the one a slider shows.
double snapped(const ControlRow& row, double value)
{
    const double limited = std::fmin(std::fmax(value, row.minimum), row.maximum);
    const double v = row.minimum + row.step * std::floor((limited - row.minimum) / row.step + 0.5);
    return v <= row.minimum ? row.minimum : (v >= row.maximum ? row.maximum : v);
}

int crossfadeFrames(double milliseconds)
{
    return static_cast<int>(std::lround(milliseconds * engine::sampleRate / 1000.0));
}

std::string numberText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string rangeText(const ControlRow& row)
{
    return numberText(row.minimum) + ".." + numberText(row.maximum);
}

std::string allowedText(const ControlRow& row)
{
    const std::string low = numberText(row.minimum);
    const std::string high = numberText(row.maximum);
    if (row.control == Control::Band)
        return "LO:HI, whole numbers with " + low + " <= LO <= HI <= " + high;
    return std::string(row.whole ? "a whole number" : "a number") + " from " + low + " to " + high;
}
} // namespace skyhum::core
