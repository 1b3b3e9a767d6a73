// Reading a universe's text: each field's name looked up with its unit, its
// number converted to CLASS's unit and checked against the box, each
// parameter claimed once, then the axes checked against each other.
#include "universe_description.h"

#include "finite_number.h"
#include "universe_knobs.h"

#include "emulator/box.h"

#include <algorithm>
#include <array>
#include <optional>
#include <cmath>
#include <sstream>
#include <string>

namespace skyhum::core
{
namespace
{
using emulator::parameterCount;

constexpr double h0PerH = 100.0;     // km/s/Mpc
// Fields are separated by any run of spaces or tabs, as a shell user types them.
constexpr std::string_view fieldSeparators = " \t";
constexpr char axisSeparator = ':';

enum class Unit
{
    Class,   // the value is CLASS's own
    H0,      // km/s/Mpc, h = H0 / 100
    As1e9,   // A_s in units of 1e-9
};

struct AcceptedName
{
    std::string_view name;
    std::size_t parameter;
    Unit unit;
};

// CLASS's names, then the others people write.
using namespace emulator;
constexpr std::array<AcceptedName, 10> acceptedNames = {{
    {parameterNames[omegaBIndex], omegaBIndex, Unit::Class},
    {parameterNames[omegaCdmIndex], omegaCdmIndex, Unit::Class},
    {parameterNames[hIndex], hIndex, Unit::Class},
    {"H0", hIndex, Unit::H0},
    {parameterNames[nSIndex], nSIndex, Unit::Class},
    {parameterNames[lnAsIndex], lnAsIndex, Unit::Class},
    {amplitudeName, lnAsIndex, Unit::As1e9},
    {parameterNames[tauReioIndex], tauReioIndex, Unit::Class},
    {parameterNames[nUrIndex], nUrIndex, Unit::Class},
    {parameterSymbols[nUrIndex], nUrIndex, Unit::Class},
}};

double toClass(Unit unit, double written)
{
    switch (unit)
    {
    case Unit::H0: return written / h0PerH;
    case Unit::As1e9: return lnAsOf(written);
    case Unit::Class: break;
    }
    return written;
}

double fromClass(Unit unit, double value)
{
    switch (unit)
    {
    case Unit::H0: return value * h0PerH;
    case Unit::As1e9: return asOf(value);
    case Unit::Class: break;
    }
    return value;
}

std::string unitSuffix(Unit unit)
{
    switch (unit)
    {
    case Unit::H0: return " km/s/Mpc";
    case Unit::As1e9: return std::string(" (") + amplitudeName + " in units of " + amplitudeUnitText + ")";
    case Unit::Class: break;
    }
    return "";
}

std::string acceptedNameList()
{
    std::string list;
    for (const auto& accepted : acceptedNames)
        list += (list.empty() ? "" : " ") + std::string(accepted.name);
    return list;
}

const AcceptedName& lookUp(std::string_view name, std::string_view field)
{
    for (const auto& accepted : acceptedNames)
        if (accepted.name == name)
            return accepted;
    throw UniverseError("unknown parameter '" + std::string(name) + "' in '" + std::string(field)
                        + "'; accepted: " + acceptedNameList() + ", and x=NAME:FROM:TO, y=NAME:FROM:TO");
}

// The whole of `written` as a finite number, or UniverseError.
double number(std::string_view written, std::string_view field)
{
    const std::optional<double> value = finiteNumber(written);
    if (!value)
        throw UniverseError("'" + std::string(written) + "' in '" + std::string(field) + "' is not a finite number");
    return *value;
}

// `written` in the name's unit, converted to CLASS's and required inside the
// box, whose bounds the refusal gives in the unit the value was written in.
double valueInBox(const AcceptedName& accepted, std::string_view written, std::string_view field)
{
    const double value = toClass(accepted.unit, number(written, field));
    const auto range = emulator::box[accepted.parameter];
    if (!emulator::insideBox(withParameter(emulator::Parameters{}, accepted.parameter, value)))
    {
        std::ostringstream line;
        if (accepted.unit == Unit::As1e9)
            line.precision(4);
        line << accepted.name << " = " << written << " is outside the box: " << fromClass(accepted.unit, range.lower)
             << " to " << fromClass(accepted.unit, range.upper) << unitSuffix(accepted.unit);
        throw UniverseError(line.str());
    }
    return value;
}

// Which field set each parameter, so that a second one is refused whatever
// name either used.
class Claims
{
public:
    void claim(std::size_t parameter, std::string_view field)
    {
        if (!by_[parameter].empty())
            throw UniverseError("'" + std::string(field) + "' sets " + emulator::parameterNames[parameter]
                                + ", which '" + by_[parameter] + "' already sets: give each parameter once");
        by_[parameter] = std::string(field);
    }

private:
    std::array<std::string, parameterCount> by_;
};

UniverseAxis axis(std::string_view value, std::string_view field)
{
    const auto first = value.find(axisSeparator);
    const auto second = first == std::string_view::npos ? first : value.find(axisSeparator, first + 1);
    if (second == std::string_view::npos || value.find(axisSeparator, second + 1) != std::string_view::npos)
        throw UniverseError("axis '" + std::string(field) + "' is not NAME:FROM:TO");
    const auto& accepted = lookUp(value.substr(0, first), field);
    const double from = valueInBox(accepted, value.substr(first + 1, second - first - 1), field);
    const double to = valueInBox(accepted, value.substr(second + 1), field);
    if (from == to)
        throw UniverseError("axis '" + std::string(field) + "' goes from a value to itself");
    return {accepted.parameter, from, to};
}
} // namespace

std::vector<KnobAlias> knobAliases()
{
    // A knob is named as the parameter it turns, in the unit its name takes
    // in the text; the knobs' table follows the parameters' order.
    const auto unitOf = [](std::string_view name) {
        return std::find_if(acceptedNames.begin(), acceptedNames.end(),
                            [name](const AcceptedName& accepted) { return accepted.name == name; })
            ->unit;
    };
    std::vector<KnobAlias> aliases;
    for (const AcceptedName& accepted : acceptedNames)
    {
        const std::string_view knobName = universeKnobTable[accepted.parameter].name;
        // Only the units that are a factor of the knob's: ln(10¹⁰ A_s) is
        // neither that nor free of braces.
        if (accepted.name == knobName || accepted.name.find('{') != std::string_view::npos ||
            accepted.unit == Unit::As1e9)
            continue;
        const double perKnobUnit = fromClass(accepted.unit, 1.0) / fromClass(unitOf(knobName), 1.0);
        aliases.push_back({accepted.name, accepted.parameter, perKnobUnit});
    }
    return aliases;
}

UniverseDescription parseUniverse(std::string_view text)
{
    UniverseDescription description;
    Claims claims;
    std::string_view xField;
    std::string_view yField;
    for (std::size_t start = text.find_first_not_of(fieldSeparators); start != std::string_view::npos;
         start = text.find_first_not_of(fieldSeparators, start))
    {
        const auto stop = std::min(text.find_first_of(fieldSeparators, start), text.size());
        const auto field = text.substr(start, stop - start);
        start = stop;
        const auto equals = field.find('=');
        if (equals == std::string_view::npos)
            throw UniverseError("field '" + std::string(field) + "' has no '=': write NAME=VALUE");
        const auto name = field.substr(0, equals);
        const auto value = field.substr(equals + 1);
        if (value.empty())
            throw UniverseError("field '" + std::string(field) + "' has no value after '='");
        if (name == "x" || name == "y")
        {
            auto& seen = name == "x" ? xField : yField;
            if (!seen.empty())
                throw UniverseError("axis " + std::string(name) + " is given twice: '" + std::string(seen) + "' and '"
                                    + std::string(field) + "'");
            seen = field;
            const auto parsed = axis(value, field);
            claims.claim(parsed.parameter, field);
            (name == "x" ? description.x : description.y) = parsed;
            continue;
        }
        const auto& accepted = lookUp(name, field);
        const double parsed = valueInBox(accepted, value, field);
        claims.claim(accepted.parameter, field);
        description.point = withParameter(description.point, accepted.parameter, parsed);
    }
    if (description.y && !description.x)
        throw UniverseError("'" + std::string(yField) + "' needs an x axis too: y varies a set along x");
    return description;
}
} // namespace skyhum::core
