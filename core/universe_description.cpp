// Reading a universe's text: the box told by the names, each field's name
// looked up with its unit, its number converted to CLASS's unit and checked
// against the box, each parameter claimed once, then the axes checked
// against each other and, in the textbook box, the matter the values leave.
#include "universe_description.h"

#include "finite_number.h"
#include "universe_knobs.h"

#include "emulator/box.h"
#include "emulator/textbook_box.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>

namespace skyhum::core
{
namespace
{
using emulator::parameterCount;
using emulator::textbookParameterCount;

constexpr double h0PerH = 100.0;     // km/s/Mpc
// Fields are separated by any run of spaces or tabs, as a shell user types them.
constexpr std::string_view fieldSeparators = " \t";
constexpr char axisSeparator = ':';
// Ω_m's refusals quote sums such as 1 − 0.9 − 0.1, which miss the decimal
// they mean by a rounding: written to this many digits they read as meant.
constexpr int matterDigits = 9;

enum class Unit
{
    Class,   // the value is CLASS's own
    H0,      // km/s/Mpc, h = H0 / 100
    As1e9,   // A_s in units of 1e-9
};

// Ω_m is no entry of TextbookParameters::values(): it stands for the one of
// Ω_Λ and Ω_k it replaces, claimed under this index of its own.
constexpr std::size_t matterParameter = textbookParameterCount;

struct AcceptedName
{
    std::string_view name;
    UniverseBox box;
    std::size_t parameter; // in the box's values(), or matterParameter
    Unit unit;
};

// The ΛCDM box's names, CLASS's first, then the others people write; then
// the textbook box's.
using namespace emulator;
constexpr std::size_t lambdaCdmNameCount = 10;
constexpr std::array<AcceptedName, lambdaCdmNameCount + 4> acceptedNames = {{
    {parameterNames[omegaBIndex], UniverseBox::lambdaCdm, omegaBIndex, Unit::Class},
    {parameterNames[omegaCdmIndex], UniverseBox::lambdaCdm, omegaCdmIndex, Unit::Class},
    {parameterNames[hIndex], UniverseBox::lambdaCdm, hIndex, Unit::Class},
    {"H0", UniverseBox::lambdaCdm, hIndex, Unit::H0},
    {parameterNames[nSIndex], UniverseBox::lambdaCdm, nSIndex, Unit::Class},
    {parameterNames[lnAsIndex], UniverseBox::lambdaCdm, lnAsIndex, Unit::Class},
    {amplitudeName, UniverseBox::lambdaCdm, lnAsIndex, Unit::As1e9},
    {parameterNames[tauReioIndex], UniverseBox::lambdaCdm, tauReioIndex, Unit::Class},
    {parameterNames[nUrIndex], UniverseBox::lambdaCdm, nUrIndex, Unit::Class},
    {parameterSymbols[nUrIndex], UniverseBox::lambdaCdm, nUrIndex, Unit::Class},
    {textbookParameterNames[omegaLambdaIndex], UniverseBox::textbook, omegaLambdaIndex, Unit::Class},
    {textbookParameterNames[omegaKIndex], UniverseBox::textbook, omegaKIndex, Unit::Class},
    {textbookParameterNames[baryonFractionIndex], UniverseBox::textbook, baryonFractionIndex, Unit::Class},
    {textbookMatterName, UniverseBox::textbook, matterParameter, Unit::Class},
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

std::string acceptedNameList(UniverseBox box)
{
    std::string list;
    for (const auto& accepted : acceptedNames)
        if (accepted.box == box)
            list += (list.empty() ? "" : " ") + std::string(accepted.name);
    return list;
}

const AcceptedName* named(std::string_view name)
{
    for (const auto& accepted : acceptedNames)
        if (accepted.name == name)
            return &accepted;
    return nullptr;
}

const AcceptedName& lookUp(std::string_view name, std::string_view field)
{
    if (const AcceptedName* accepted = named(name))
        return *accepted;
    throw UniverseError("unknown parameter '" + std::string(name) + "' in '" + std::string(field)
                        + "'; accepted: " + acceptedNameList(UniverseBox::lambdaCdm) + ", or in " +
                        boxWords(UniverseBox::textbook) + " " + acceptedNameList(UniverseBox::textbook) +
                        ", and x=NAME:FROM:TO, y=NAME:FROM:TO");
}

// The whole of `written` as a finite number, or UniverseError.
double number(std::string_view written, std::string_view field)
{
    const std::optional<double> value = finiteNumber(written);
    if (!value)
        throw UniverseError("'" + std::string(written) + "' in '" + std::string(field) + "' is not a finite number");
    return *value;
}

// `value` rounded to what its refusal shows, so that 1 − 0.9 − 0.1 reads 0.
std::string matterText(double value)
{
    std::ostringstream text;
    text.precision(matterDigits);
    const double shown = std::round(value * 1e9) / 1e9;
    text << shown + 0.0; // no "-0"
    return text.str();
}

// `written` in the name's unit, converted to CLASS's and required inside the
// box, whose bounds the refusal gives in the unit the value was written in.
// Ω_m only needs to leave its least; what it replaces is checked once known.
double valueInBox(const AcceptedName& accepted, std::string_view written, std::string_view field)
{
    const double value = toClass(accepted.unit, number(written, field));
    if (accepted.box == UniverseBox::textbook)
    {
        if (accepted.parameter == matterParameter)
        {
            if (!emulator::enoughMatter(value))
                throw UniverseError(std::string(accepted.name) + " = " + std::string(written) + " is below " +
                                    boxWords(UniverseBox::textbook) + "'s least, " +
                                    matterText(emulator::textbookLeastMatter));
            return value;
        }
        const auto range = emulator::textbookBox[accepted.parameter];
        if (!emulator::withinTextbookRange(value, range))
        {
            std::ostringstream line;
            line << accepted.name << " = " << written << " is outside " << boxWords(UniverseBox::textbook) << ": "
                 << range.lower << " to " << range.upper;
            throw UniverseError(line.str());
        }
        return value;
    }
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

const char* parameterName(UniverseBox box, std::size_t parameter)
{
    if (box == UniverseBox::lambdaCdm)
        return emulator::parameterNames[parameter];
    return parameter == matterParameter ? textbookMatterName : textbookParameterNames[parameter];
}

// Which field set each parameter, so that a second one is refused whatever
// name either used.
class Claims
{
public:
    explicit Claims(UniverseBox box) : box_(box) {}

    void claim(std::size_t parameter, std::string_view field)
    {
        if (!by_[parameter].empty())
            throw UniverseError("'" + std::string(field) + "' sets " + parameterName(box_, parameter)
                                + ", which '" + by_[parameter] + "' already sets: give each parameter once");
        by_[parameter] = std::string(field);
    }

    // The field that set it; empty when none did.
    const std::string& by(std::size_t parameter) const { return by_[parameter]; }

private:
    UniverseBox box_;
    std::array<std::string, std::max(parameterCount, matterParameter + 1)> by_;
};

// A field's name, and for an axis the name it varies: what tells its box.
std::string_view nameOf(std::string_view field)
{
    const auto equals = field.find('=');
    if (equals == std::string_view::npos)
        return {};
    const auto name = field.substr(0, equals);
    if (name == "x" || name == "y")
        return field.substr(equals + 1, field.find(axisSeparator, equals + 1) - equals - 1);
    return name;
}

std::string quotedList(const std::vector<std::string_view>& fields)
{
    std::string list;
    for (std::size_t f = 0; f < fields.size(); f++)
        list += std::string(f == 0 ? "'" : f + 1 == fields.size() ? " and '" : ", '") + std::string(fields[f]) + "'";
    return list;
}

// The box the text's names are of: the ΛCDM box when it names none (the
// fields it has then fail on their own). Names of both are refused, each
// field named with the box it belongs to.
UniverseBox boxOf(const std::vector<std::string_view>& fields)
{
    std::array<std::vector<std::string_view>, 2> byBox;
    for (const auto field : fields)
        if (const AcceptedName* accepted = named(nameOf(field)))
            byBox[static_cast<std::size_t>(accepted->box)].push_back(field);
    const auto& lambdaCdm = byBox[static_cast<std::size_t>(UniverseBox::lambdaCdm)];
    const auto& textbook = byBox[static_cast<std::size_t>(UniverseBox::textbook)];
    if (!lambdaCdm.empty() && !textbook.empty())
        throw UniverseError(quotedList(lambdaCdm) + (lambdaCdm.size() == 1 ? " belongs" : " belong") + " to " +
                            boxWords(UniverseBox::lambdaCdm) + ", " + quotedList(textbook) + " to " +
                            boxWords(UniverseBox::textbook) + ": write a universe in one box's names");
    return textbook.empty() ? UniverseBox::lambdaCdm : UniverseBox::textbook;
}

UniverseAxis axis(std::string_view value, std::string_view field)
{
    const auto first = value.find(axisSeparator);
    const auto second = first == std::string_view::npos ? first : value.find(axisSeparator, first + 1);
    if (second == std::string_view::npos || value.find(axisSeparator, second + 1) != std::string_view::npos)
        throw UniverseError("axis '" + std::string(field) + "' is not NAME:FROM:TO");
    const auto& accepted = lookUp(value.substr(0, first), field);
    if (accepted.parameter == matterParameter && accepted.box == UniverseBox::textbook)
        throw UniverseError("axis '" + std::string(field) + "' varies " + textbookMatterName + ", which follows from " +
                            textbookParameterNames[omegaLambdaIndex] + " and " + textbookParameterNames[omegaKIndex] +
                            ": vary one of them");
    const double from = valueInBox(accepted, value.substr(first + 1, second - first - 1), field);
    const double to = valueInBox(accepted, value.substr(second + 1), field);
    if (from == to)
        throw UniverseError("axis '" + std::string(field) + "' goes from a value to itself");
    return {accepted.parameter, from, to};
}

// Where a parameter of the textbook box came from, for a refusal: the field
// that set it, or its default.
std::string origin(const Claims& claims, std::size_t parameter, double value)
{
    if (!claims.by(parameter).empty())
        return "'" + claims.by(parameter) + "'";
    return std::string(textbookParameterNames[parameter]) + " = " + matterText(value) + " by default";
}

// Ω_m given: the one of Ω_Λ and Ω_k not given is what it leaves, inside its
// range. Ω_m cannot stand beside both, nor beside an axis of either (the
// other would vary along it).
void replaceByMatter(UniverseDescription& description, const Claims& claims, double matter)
{
    const std::string& matterField = claims.by(matterParameter);
    const bool lambdaGiven = !claims.by(omegaLambdaIndex).empty();
    const bool curvatureGiven = !claims.by(omegaKIndex).empty();
    if (lambdaGiven && curvatureGiven)
        throw UniverseError("'" + matterField + "' with '" + claims.by(omegaLambdaIndex) + "' and '" +
                            claims.by(omegaKIndex) + "': " + textbookMatterName + " = 1 - " +
                            textbookParameterNames[omegaLambdaIndex] + " - " + textbookParameterNames[omegaKIndex] +
                            " follows from those two; give two of the three");
    for (const auto* axis : {&description.x, &description.y})
        if (*axis && (*axis)->parameter != baryonFractionIndex)
            throw UniverseError("'" + matterField + "' cannot go with '" + claims.by((*axis)->parameter) + "': " +
                                textbookParameterNames[lambdaGiven ? omegaKIndex : omegaLambdaIndex] +
                                " would vary along the axis; give it instead of " + textbookMatterName);
    emulator::TextbookParameters& point = description.point.textbook;
    const std::size_t replaced = lambdaGiven ? omegaKIndex : omegaLambdaIndex;
    const double other = lambdaGiven ? point.omegaLambda : point.omegaK;
    const double left = 1.0 - matter - other;
    const auto range = emulator::textbookBox[replaced];
    if (!emulator::withinTextbookRange(left, range))
    {
        std::ostringstream line;
        line << "'" << matterField << "' leaves " << textbookParameterNames[replaced] << " = 1 - "
             << textbookMatterName << " - " << textbookParameterNames[lambdaGiven ? omegaLambdaIndex : omegaKIndex]
             << " = " << matterText(left) << ", outside " << boxWords(UniverseBox::textbook) << ": " << range.lower
             << " to " << range.upper;
        throw UniverseError(line.str());
    }
    point = withParameter(point, replaced, left);
}

// Every model of the set leaves Ω_m its least: Ω_m is linear in Ω_Λ and Ω_k,
// so the axes' ends are where it is least.
void requireMatter(const UniverseDescription& description, const Claims& claims)
{
    const auto ends = [](const std::optional<UniverseAxis>& axis) {
        return axis ? std::vector<double>{axis->from, axis->to} : std::vector<double>{0.0};
    };
    for (const double x : ends(description.x))
        for (const double y : ends(description.y))
        {
            emulator::TextbookParameters point = description.point.textbook;
            if (description.x)
                point = withParameter(point, description.x->parameter, x);
            if (description.y)
                point = withParameter(point, description.y->parameter, y);
            if (emulator::enoughMatter(point.omegaM()))
                continue;
            std::ostringstream line;
            line << origin(claims, omegaLambdaIndex, point.omegaLambda) << " and "
                 << origin(claims, omegaKIndex, point.omegaK) << " leave " << textbookMatterName << " = 1 - "
                 << textbookParameterNames[omegaLambdaIndex] << " - " << textbookParameterNames[omegaKIndex] << " = "
                 << matterText(point.omegaM());
            if (!description.isPoint())
                line << " at " << textbookParameterNames[omegaLambdaIndex] << " = " << matterText(point.omegaLambda)
                     << ", " << textbookParameterNames[omegaKIndex] << " = " << matterText(point.omegaK);
            line << ", below " << boxWords(UniverseBox::textbook) << "'s least, "
                 << matterText(emulator::textbookLeastMatter);
            throw UniverseError(line.str());
        }
}
} // namespace

const char* boxWords(UniverseBox box)
{
    return box == UniverseBox::textbook ? "the textbook box" : "the ΛCDM box";
}

std::vector<KnobAlias> knobAliases()
{
    // A knob is named as the parameter it turns, in the unit its name takes
    // in the text; the knobs' table follows the parameters' order. The
    // textbook box's names are its knobs' own.
    const auto unitOf = [](std::string_view name) { return named(name)->unit; };
    std::vector<KnobAlias> aliases;
    for (const AcceptedName& accepted : acceptedNames)
    {
        if (accepted.box != UniverseBox::lambdaCdm)
            continue;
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
    std::vector<std::string_view> fields;
    for (std::size_t start = text.find_first_not_of(fieldSeparators); start != std::string_view::npos;
         start = text.find_first_not_of(fieldSeparators, start))
    {
        const auto stop = std::min(text.find_first_of(fieldSeparators, start), text.size());
        fields.push_back(text.substr(start, stop - start));
        start = stop;
    }
    UniverseDescription description;
    description.point.box = boxOf(fields);
    const bool textbook = description.box() == UniverseBox::textbook;
    Claims claims(description.box());
    std::optional<double> matter;
    std::string_view xField;
    std::string_view yField;
    for (const auto field : fields)
    {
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
        if (textbook && accepted.parameter == matterParameter)
            matter = parsed;
        else if (textbook)
            description.point.textbook = withParameter(description.point.textbook, accepted.parameter, parsed);
        else
            description.point.lambdaCdm = withParameter(description.point.lambdaCdm, accepted.parameter, parsed);
    }
    if (description.y && !description.x)
        throw UniverseError("'" + std::string(yField) + "' needs an x axis too: y varies a set along x");
    if (matter)
        replaceByMatter(description, claims, *matter);
    if (textbook)
        requireMatter(description, claims);
    return description;
}
} // namespace skyhum::core
