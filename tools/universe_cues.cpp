// Reading the keys of a sweep of one universe, field by field.
#include "universe_cues.h"

#include "whole_number.h"

#include "emulator/box.h"

#include <cmath>
#include <sstream>

namespace skyhum::render
{
namespace
{
constexpr const char* gainName = "gain";
constexpr const char* keyForm = "'time NAME=VALUE ... [gain=G]'";
// A_s's ends in its unit are no round numbers: four digits quote ends that
// a value written as quoted still lies within.
constexpr int amplitudePrecision = 4;

std::string knobNameList()
{
    std::string names;
    for (const core::UniverseKnob& knob : core::universeKnobTable)
        names += std::string(names.empty() ? "" : " ") + knob.name;
    return names;
}

// Bounds included, give or take the box's tolerance, as --universe takes
// them: an end written out in decimal may miss by a rounding.
bool insideRange(std::size_t knob, double value)
{
    return emulator::withinBounds(value, core::knobMinimum(knob), core::knobMaximum(knob));
}

std::string rangeText(std::size_t knob)
{
    std::ostringstream text;
    if (knob == emulator::lnAsIndex)
        text.precision(amplitudePrecision);
    text << core::knobMinimum(knob) << " to " << core::knobMaximum(knob);
    return text.str();
}

double knobValueOf(const CueLine& line, std::size_t knob, const std::string& written)
{
    const std::string name = core::universeKnobTable[knob].name;
    double value = 0.0;
    if (!parseWhole(written, value) || !std::isfinite(value))
        line.refuse(name + " must be a number (got '" + written + "')");
    if (!insideRange(knob, value))
        line.refuse(name + " = " + written + " is outside the emulator's box: " + rangeText(knob) +
                    ", and a sweep may not leave it");
    return value;
}

UniverseCueKey readKey(const CueLine& line)
{
    const std::vector<std::string>& fields = line.fields();
    if (fields.size() < 2)
        line.refuse(std::string("a key is ") + keyForm + " (got 1 field)");

    UniverseCueKey key;
    key.time = line.time();
    for (std::size_t f = 1; f < fields.size(); f++)
    {
        const std::string& field = fields[f];
        const std::size_t equals = field.find('=');
        if (equals == std::string::npos)
            line.refuse(std::string("a key of a --universe that is one point is ") + keyForm +
                        ": a point has no configuration or position (got '" + field + "')");
        const std::string name = field.substr(0, equals);
        const std::string written = field.substr(equals + 1);
        if (name == gainName)
        {
            if (key.gain)
                line.refuse("gain is given twice in one key");
            key.gain = line.gain(written);
            continue;
        }
        const std::size_t knob = core::knobNamed(name);
        if (knob == core::universeKnobCount)
            line.refuse("unknown parameter '" + name + "'; a key names " + knobNameList() + ", or " + gainName);
        if (key.knobs[knob])
            line.refuse(name + " is given twice in one key");
        key.knobs[knob] = knobValueOf(line, knob, written);
    }
    return key;
}
} // namespace

std::vector<UniverseCueKey> parseUniverseCues(const std::string& text, const std::string& name)
{
    return readKeys<UniverseCueKey>(text, name, readKey);
}
} // namespace skyhum::render
