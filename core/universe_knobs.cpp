// The knobs' values in their own units, and back into the emulator's; a
// parameter set in CLASS's unit, and A_s between its two ways of writing.
#include "universe_knobs.h"

#include "emulator/box.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace skyhum::core
{
namespace
{
// A_s is written in units of 1e-9, so 10¹⁰ A_s is ten times the number written.
constexpr double writtenAsToTenTenAs = 10.0;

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

emulator::Parameters withParameter(emulator::Parameters parameters, std::size_t index, double value)
{
    using emulator::Parameters;
    static constexpr std::array<double Parameters::*, emulator::parameterCount> members = {
        &Parameters::omegaB, &Parameters::omegaCdm, &Parameters::h,       &Parameters::nS,
        &Parameters::lnAs,   &Parameters::tauReio,  &Parameters::nUr};
    parameters.*members.at(index) = value;
    return parameters;
}

double lnAsOf(double asIn1e9)
{
    return std::log(writtenAsToTenTenAs * asIn1e9);
}

double asOf(double lnAs)
{
    return std::exp(lnAs) / writtenAsToTenTenAs;
}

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
