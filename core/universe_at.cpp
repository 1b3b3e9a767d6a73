// The universe a set plays at a configuration and a position, from its
// text or from its labels.
#include "universe_at.h"

#include "finite_number.h"
#include "universe_knobs.h"
#include "universe_set.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace skyhum::core
{
namespace
{
// How a set's labels give a value: "Ω_Λ = 0.7".
constexpr std::string_view labelEquals = " = ";

// The two variants a position lies between, and how far it is from the
// first to the second: 1.25 is a quarter of the way from 1 to 2, and 2 is
// all the way from 1 to 2, so that a whole position is its variant's value
// exactly.
struct Between
{
    int lower;
    double toUpper;
};

Between between(double position)
{
    constexpr int lastVariant = setVariants - 1;
    const double x = std::clamp(position, 0.0, static_cast<double>(lastVariant));
    const int lower = std::min(static_cast<int>(std::floor(x)), lastVariant - 1);
    return {lower, x - lower};
}

// Exactly `lower` at 0 and `upper` at 1.
double linear(double lower, double upper, double toUpper)
{
    return (1.0 - toUpper) * lower + toUpper * upper;
}

// The knob a label names and the value it gives it; none for a label that
// is not "SYMBOL = NUMBER" of a knob.
struct KnobValue
{
    std::size_t knob;
    double value;
};

std::optional<KnobValue> knobValueIn(const std::string& label)
{
    const auto equals = label.find(labelEquals);
    if (equals == std::string::npos)
        return std::nullopt;
    const std::string_view symbol = std::string_view(label).substr(0, equals);
    const std::optional<double> value = finiteNumber(std::string_view(label).substr(equals + labelEquals.size()));
    if (!value)
        return std::nullopt;
    for (std::size_t knob = 0; knob < universeKnobCount; knob++)
        if (symbol == universeKnobTable[knob].symbol)
            return KnobValue{knob, *value};
    return std::nullopt;
}

// Every label of a row (the configurations, or the variants) naming the same
// knob; its values in the row's order.
template <std::size_t count>
std::optional<std::pair<std::size_t, std::array<double, count>>> labelledRow(const std::array<std::string, count>& labels)
{
    std::pair<std::size_t, std::array<double, count>> row{universeKnobCount, {}};
    for (std::size_t slot = 0; slot < count; slot++)
    {
        const std::optional<KnobValue> read = knobValueIn(labels[slot]);
        if (!read || (slot > 0 && read->knob != row.first))
            return std::nullopt;
        row.first = read->knob;
        row.second[slot] = read->value;
    }
    return row;
}

std::optional<UniversePoint> labelledUniverseAt(const data::DataSet& set, int configuration, double position)
{
    // A slot labelled on its own (a measured sky, a fit to it) is no point
    // of a grid.
    if (std::any_of(set.slotLabels.begin(), set.slotLabels.end(), [](const std::string& own) { return !own.empty(); }))
        return std::nullopt;
    const auto configurations = labelledRow(set.configurations);
    const auto variants = labelledRow(set.variants);
    if (!configurations || !variants || configurations->first == variants->first ||
        universeKnobTable[configurations->first].box != universeKnobTable[variants->first].box)
        return std::nullopt;
    const Between at = between(position);
    const auto& variantValues = variants->second;
    UniversePoint point;
    point.box = universeKnobTable[configurations->first].box;
    point = withKnob(point, configurations->first,
                     configurations->second.at(static_cast<std::size_t>(configuration - 1)));
    point = withKnob(point, variants->first,
                     linear(variantValues[static_cast<std::size_t>(at.lower)],
                            variantValues[static_cast<std::size_t>(at.lower + 1)], at.toUpper));
    return point;
}

// Entry `index` of the values of the point's box.
double valueOf(const UniversePoint& point, std::size_t index)
{
    return point.box == UniverseBox::textbook ? point.textbook.values().at(index) : point.lambdaCdm.values().at(index);
}

UniversePoint computedUniverseAt(const UniverseDescription& description, int configuration, double position)
{
    const auto points = setPoints(description);
    const Between at = between(position);
    UniversePoint point = points[setModelIndex(configuration, at.lower)];
    if (description.y)
    {
        const std::size_t y = description.y->parameter;
        const double value = linear(valueOf(point, y),
                                    valueOf(points[setModelIndex(configuration, at.lower + 1)], y), at.toUpper);
        if (point.box == UniverseBox::textbook)
            point.textbook = withParameter(point.textbook, y, value);
        else
            point.lambdaCdm = withParameter(point.lambdaCdm, y, value);
    }
    return point;
}
} // namespace

std::optional<UniversePoint> universeAt(const data::DataSet& set, const std::optional<UniverseDescription>& computedFrom,
                                        int configuration, double position)
{
    configuration = std::clamp(configuration, 1, setConfigurations);
    if (computedFrom)
        return computedUniverseAt(*computedFrom, configuration, position);
    return labelledUniverseAt(set, configuration, position);
}
} // namespace skyhum::core
