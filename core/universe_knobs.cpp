// The knobs' values in their own units, and back into the emulators'; a
// parameter set in CLASS's unit, and A_s between its two ways of writing.
#include "universe_knobs.h"

#include "emulator/box.h"
#include "emulator/textbook_box.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace skyhum::core
{
namespace
{
// A_s is written in units of 1e-9, so 10¹⁰ A_s is ten times the number written.
constexpr double writtenAsToTenTenAs = 10.0;

// The one knob whose unit is not CLASS's.
constexpr std::size_t amplitudeKnob = emulator::lnAsIndex;
static_assert(universeKnobTable[amplitudeKnob].name == amplitudeName, "the amplitude's knob is A_s as people write it");

constexpr bool tableFollowsTheBoxes()
{
    for (std::size_t knob = 0; knob < universeKnobCount; knob++)
    {
        const UniverseKnob& row = universeKnobTable[knob];
        const BoxKnobs own = knobsOf(row.box);
        if (knob < own.first || knob >= own.first + own.count || row.parameter >= own.count)
            return false;
    }
    return true;
}
static_assert(tableFollowsTheBoxes(), "each box's knobs are one run of rows, each turning one of its parameters");

double inKnobUnit(std::size_t knob, double value)
{
    return knob == amplitudeKnob ? asOf(value) : value;
}

double inClassUnit(std::size_t knob, double value)
{
    return knob == amplitudeKnob ? lnAsOf(value) : value;
}

const UniverseKnob& rowFor(const UniversePoint& point, std::size_t knob)
{
    const UniverseKnob& row = universeKnobTable.at(knob);
    if (row.box != point.box)
        throw std::invalid_argument(std::string("the knob ") + row.name + " turns a universe of the other box");
    return row;
}

emulator::ParameterRange rangeOf(const UniverseKnob& row)
{
    return row.box == UniverseBox::lambdaCdm ? emulator::box.at(row.parameter)
                                             : emulator::textbookBox.at(row.parameter);
}

// Where the textbook box's knob may go from `point`: its range, and for
// Ω_Λ and Ω_k no further than leaves Ω_m its least, given the other.
emulator::ParameterRange reachOf(const emulator::TextbookParameters& point, const UniverseKnob& row)
{
    emulator::ParameterRange range = rangeOf(row);
    if (row.parameter == emulator::baryonFractionIndex)
        return range;
    const double other = row.parameter == emulator::omegaLambdaIndex ? point.omegaK : point.omegaLambda;
    const double leftForIt = 1.0 - other - emulator::textbookLeastMatter;
    range.upper = std::max(range.lower, std::min(range.upper, leftForIt));
    return range;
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

emulator::TextbookParameters withParameter(emulator::TextbookParameters parameters, std::size_t index,
                                           double value)
{
    using emulator::TextbookParameters;
    static constexpr std::array<double TextbookParameters::*, emulator::textbookParameterCount> members = {
        &TextbookParameters::omegaLambda, &TextbookParameters::baryonFraction, &TextbookParameters::omegaK};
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

double knobValue(const UniversePoint& point, std::size_t knob)
{
    const UniverseKnob& row = rowFor(point, knob);
    if (point.box == UniverseBox::textbook)
        return point.textbook.values().at(row.parameter);
    return inKnobUnit(knob, point.lambdaCdm.values().at(row.parameter));
}

UniversePoint withKnob(UniversePoint point, std::size_t knob, double value)
{
    const UniverseKnob& row = rowFor(point, knob);
    if (point.box == UniverseBox::textbook)
    {
        const auto reach = reachOf(point.textbook, row);
        point.textbook = withParameter(point.textbook, row.parameter, std::clamp(value, reach.lower, reach.upper));
        return point;
    }
    const auto range = rangeOf(row);
    // Limited in the knob's unit, so that an infinity stops at an end, and
    // again in CLASS's, where a converted end may miss by a rounding.
    const double limited = std::clamp(value, knobMinimum(knob), knobMaximum(knob));
    point.lambdaCdm = withParameter(point.lambdaCdm, row.parameter,
                                    std::clamp(inClassUnit(knob, limited), range.lower, range.upper));
    return point;
}

double knobMinimum(std::size_t knob)
{
    return inKnobUnit(knob, rangeOf(universeKnobTable.at(knob)).lower);
}

double knobMaximum(std::size_t knob)
{
    return inKnobUnit(knob, rangeOf(universeKnobTable.at(knob)).upper);
}

std::size_t knobNamed(std::string_view name)
{
    for (std::size_t knob = 0; knob < universeKnobCount; knob++)
        if (name == universeKnobTable[knob].name)
            return knob;
    return universeKnobCount;
}

std::string knobText(const UniversePoint& point, std::size_t knob)
{
    const UniverseKnob& row = universeKnobTable.at(knob);
    char number[32];
    std::snprintf(number, sizeof number, "%.*f", row.decimals, knobValue(point, knob));
    // A flat universe reached by steps may hold Ω_k = −1e-17: it reads 0.
    const bool roundsToZero = std::strspn(number, "-0.") == std::strlen(number);
    std::string text = std::string(row.symbol) + " = " + (roundsToZero && number[0] == '-' ? number + 1 : number);
    if (row.unit[0] != '\0')
        text += std::string(" ") + row.unit;
    return text;
}
} // namespace skyhum::core
