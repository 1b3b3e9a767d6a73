// Reading the keys of a sweep of one universe, field by field.
#include "universe_cues.h"

#include "whole_number.h"

#include "core/universe_description.h"
#include "emulator/box.h"
#include "emulator/textbook_box.h"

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

std::string knobNameList(core::UniverseBox box)
{
    std::string names;
    const core::BoxKnobs knobs = core::knobsOf(box);
    for (std::size_t knob = knobs.first; knob < knobs.first + knobs.count; knob++)
        names += std::string(names.empty() ? "" : " ") + core::universeKnobTable[knob].name;
    for (const core::KnobAlias& alias : core::knobAliases())
        if (core::universeKnobTable[alias.knob].box == box)
            names += " " + std::string(alias.name);
    return names;
}

// A knob by its own name, or by another name the universe's text takes for
// it, with what a value under that name is in the knob's unit.
struct NamedKnob
{
    std::size_t knob = core::universeKnobCount;
    double perKnobUnit = 1.0;
};

NamedKnob knobCalled(const std::string& name)
{
    if (const std::size_t knob = core::knobNamed(name); knob != core::universeKnobCount)
        return {knob, 1.0};
    for (const core::KnobAlias& alias : core::knobAliases())
        if (alias.name == name)
            return {alias.knob, alias.perKnobUnit};
    return {};
}

// Bounds included, give or take the box's tolerance, as --universe takes
// them: an end written out in decimal may miss by a rounding.
bool insideRange(std::size_t knob, double value)
{
    if (core::universeKnobTable[knob].box == core::UniverseBox::textbook)
        return emulator::withinTextbookRange(value, {core::knobMinimum(knob), core::knobMaximum(knob)});
    return emulator::withinBounds(value, core::knobMinimum(knob), core::knobMaximum(knob));
}

const char* boxName(std::size_t knob)
{
    return core::universeKnobTable[knob].box == core::UniverseBox::textbook ? "the textbook box" : "the emulator's box";
}

// The knob's ends in the unit of the name it was written under.
std::string rangeText(const NamedKnob& named)
{
    std::ostringstream text;
    if (named.knob == emulator::lnAsIndex)
        text.precision(amplitudePrecision);
    text << core::knobMinimum(named.knob) * named.perKnobUnit << " to "
         << core::knobMaximum(named.knob) * named.perKnobUnit;
    return text.str();
}

// The value written under `name`, in its knob's unit.
double knobValueOf(const CueLine& line, const std::string& name, const NamedKnob& named, const std::string& written)
{
    double value = 0.0;
    if (!parseWhole(written, value) || !std::isfinite(value))
        line.refuse(name + " must be a number (got '" + written + "')");
    value /= named.perKnobUnit;
    if (!insideRange(named.knob, value))
        line.refuse(name + " = " + written + " is outside " + boxName(named.knob) + ": " + rangeText(named) +
                    ", and a sweep may not leave it");
    return value;
}

UniverseCueKey readKey(const CueLine& line, core::UniverseBox box)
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
        const NamedKnob named = knobCalled(name);
        if (named.knob == core::universeKnobCount)
            line.refuse("unknown parameter '" + name + "'; a key names " + knobNameList(box) + ", or " + gainName);
        if (const core::UniverseBox knobBox = core::universeKnobTable[named.knob].box; knobBox != box)
            line.refuse(name + " turns a universe of " + core::boxWords(knobBox) + "; the --universe is of " +
                        core::boxWords(box));
        if (key.knobs[named.knob])
            line.refuse(name + " is given twice in one key");
        key.knobs[named.knob] = knobValueOf(line, name, named, written);
    }
    return key;
}
} // namespace

std::vector<UniverseCueKey> parseUniverseCues(const std::string& text, const std::string& name,
                                              core::UniverseBox box)
{
    return readKeys<UniverseCueKey>(text, name, [box](const CueLine& line) { return readKey(line, box); });
}
} // namespace skyhum::render
