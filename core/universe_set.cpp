// A set's models: each axis walked from its first value to its last in equal
// steps, the ends landing exactly on the values written.
#include "universe_set.h"

#include "universe_knobs.h"

#include <array>
#include <sstream>
#include <stdexcept>

namespace skyhum::core
{
namespace
{
constexpr int labelDigits = 3;

// Step `step` of `steps` equal ones from `from` to `to`; written as a
// weighted mean so that the last step is `to` itself, not `to` give or take
// rounding.
double along(const UniverseAxis& axis, int step, int steps)
{
    const double t = static_cast<double>(step) / steps;
    return (1.0 - t) * axis.from + t * axis.to;
}

double xValue(const UniverseAxis& x, int configuration)
{
    return along(x, configuration - 1, setConfigurations - 1);
}

double yValue(const UniverseAxis& y, int variant)
{
    return along(y, variant, setVariants - 1);
}

[[noreturn]] void noSuch(const char* what, int number)
{
    throw std::out_of_range("no " + std::string(what) + " " + std::to_string(number) + " in a set of " +
                            std::to_string(setConfigurations) + " × " + std::to_string(setVariants));
}

// Three significant digits in the ΛCDM box; in the textbook box, whose
// values start at 0, as its knobs write them.
std::string axisLabel(UniverseBox box, const UniverseAxis& axis, double value)
{
    if (box == UniverseBox::textbook)
    {
        const BoxKnobs knobs = knobsOf(box);
        for (std::size_t knob = knobs.first; knob < knobs.first + knobs.count; knob++)
            if (universeKnobTable[knob].parameter == axis.parameter)
                return knobText(textbookPoint(withParameter(emulator::TextbookParameters{}, axis.parameter, value)),
                                knob);
    }
    std::ostringstream label;
    label.precision(labelDigits);
    label << std::showpoint << emulator::parameterSymbols[axis.parameter] << " = " << value;
    return label.str();
}

UniversePoint withAxis(UniversePoint point, const UniverseAxis& axis, double value)
{
    if (point.box == UniverseBox::textbook)
        point.textbook = withParameter(point.textbook, axis.parameter, value);
    else
        point.lambdaCdm = withParameter(point.lambdaCdm, axis.parameter, value);
    return point;
}
} // namespace

std::array<UniversePoint, setModels> setPoints(const UniverseDescription& description)
{
    std::array<UniversePoint, setModels> points;
    for (int c = 1; c <= setConfigurations; ++c)
        for (int v = 0; v < setVariants; ++v)
        {
            auto point = description.point;
            if (description.x)
                point = withAxis(point, *description.x, xValue(*description.x, c));
            if (description.y)
                point = withAxis(point, *description.y, yValue(*description.y, v));
            points[setModelIndex(c, v)] = point;
        }
    return points;
}

std::string configurationLabel(const UniverseDescription& description, int configuration)
{
    if (configuration < 1 || configuration > setConfigurations)
        noSuch("configuration", configuration);
    return description.x ? axisLabel(description.box(), *description.x, xValue(*description.x, configuration))
                         : std::string();
}

std::string variantLabel(const UniverseDescription& description, int variant)
{
    if (variant < 0 || variant >= setVariants)
        noSuch("variant", variant);
    return description.y ? axisLabel(description.box(), *description.y, yValue(*description.y, variant))
                         : std::string();
}
} // namespace skyhum::core
