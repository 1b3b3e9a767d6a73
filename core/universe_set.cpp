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

std::string axisLabel(const UniverseAxis& axis, double value)
{
    std::ostringstream label;
    label.precision(labelDigits);
    label << std::showpoint << emulator::parameterSymbols[axis.parameter] << " = " << value;
    return label.str();
}
} // namespace

std::array<emulator::Parameters, setModels> setPoints(const UniverseDescription& description)
{
    std::array<emulator::Parameters, setModels> points;
    for (int c = 1; c <= setConfigurations; ++c)
        for (int v = 0; v < setVariants; ++v)
        {
            auto point = description.point;
            if (description.x)
                point = withParameter(point, description.x->parameter, xValue(*description.x, c));
            if (description.y)
                point = withParameter(point, description.y->parameter, yValue(*description.y, v));
            points[setModelIndex(c, v)] = point;
        }
    return points;
}

std::string configurationLabel(const UniverseDescription& description, int configuration)
{
    if (configuration < 1 || configuration > setConfigurations)
        noSuch("configuration", configuration);
    return description.x ? axisLabel(*description.x, xValue(*description.x, configuration)) : std::string();
}

std::string variantLabel(const UniverseDescription& description, int variant)
{
    if (variant < 0 || variant >= setVariants)
        noSuch("variant", variant);
    return description.y ? axisLabel(*description.y, yValue(*description.y, variant)) : std::string();
}
} // namespace skyhum::core
