// The knobs' values in their own units, and back into the emulator's.
#include "universe_knobs.h"

#include "universe_description.h"

#include "emulator/box.h"

#include <algorithm>
#include <cstdio>

namespace skyhum::core
{
namespace
{
// The one knob whose unit is not CLASS's.
constexpr std::size_t amplitudeKnob = emulator::lnAsIndex;
static_assert(universeKnobTable[amplitudeKnob].name == amplitudeName, "the amplitude's knob is A_s as people write it");

double inKnobUnit(std::size_t knob, double value)
{
    return knob == amplitudeKnob ? asOf(value) : value;
}

double inClassUnit(std::size_t knob, double value)
{
    return knob == amplitudeKnob ? lnAsOf(value) : value;
}
} // namespace

double knobValue(const emulator::Parameters& point, std::size_t knob)
{
    return inKnobUnit(knob, point.values().at(knob));
}

emulator::Parameters withKnob(emulator::Parameters point, std::size_t knob, double value)
{
    const auto range = emulator::box.at(knob);
    // Limited in the knob's unit, so that an infinity stops at an end, and
    // again in CLASS's, where a converted end may miss by a rounding.
    const double limited = std::clamp(value, knobMinimum(knob), knobMaximum(knob));
    return withParameter(point, knob, std::clamp(inClassUnit(knob, limited), range.lower, range.upper));
}

double knobMinimum(std::size_t knob)
{
    return inKnobUnit(knob, emulator::box.at(knob).lower);
}

double knobMaximum(std::size_t knob)
{
    return inKnobUnit(knob, emulator::box.at(knob).upper);
}

std::size_t knobNamed(std::string_view name)
{
    for (std::size_t knob = 0; knob < universeKnobCount; knob++)
        if (name == universeKnobTable[knob].name)
            return knob;
    return universeKnobCount;
}

std::string knobText(const emulator::Parameters& point, std::size_t knob)
{
    const UniverseKnob& row = universeKnobTable.at(knob);
    char number[32];
    std::snprintf(number, sizeof number, "%.*f", row.decimals, knobValue(point, knob));
    std::string text = std::string(row.symbol) + " = " + number;
    if (row.unit[0] != '\0')
        text += std::string(" ") + row.unit;
    return text;
}
} // namespace skyhum::core
