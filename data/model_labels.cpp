// What a model or a slider position is called, in words built from the
// set's labels: for the panel, the presentation view and the tool, so that
// all three name what is sounding alike.
#include "model_labels.h"

#include "engine/dimensions.h"

#include <algorithm>
#include <cmath>

namespace skyhum::data
{
namespace
{
using engine::configurationCount;
using engine::variantCount;

// A configuration number brought into 1..5.
int clampedConfiguration(int configuration)
{
    return std::min(std::max(configuration, 1), configurationCount);
}

// "Ω_b/Ω_m = 0.16" and "Ω_b/Ω_m = 0.24" -> "Ω_b/Ω_m between 0.16 and 0.24";
// other pairs -> "between A and B".
std::string between(const std::string& lower, const std::string& upper)
{
    const std::string is = " = ";
    const size_t a = lower.find(is);
    const size_t b = upper.find(is);
    if (a != std::string::npos && b != std::string::npos && lower.substr(0, a) == upper.substr(0, b))
        return lower.substr(0, a) + " between " + lower.substr(a + is.size()) + " and " + upper.substr(b + is.size());
    return "between " + lower + " and " + upper;
}

std::string joined(const std::string& first, const std::string& second)
{
    if (first.empty() || second.empty())
        return first + second;
    return first + " · " + second;
}
} // namespace

std::string modelLabel(const DataSet& set, int model)
{
    const std::string& own = set.slotLabels[static_cast<size_t>(model)];
    if (!own.empty())
        return own;
    return joined(set.configurations[static_cast<size_t>(model / variantCount)],
                  set.variants[static_cast<size_t>(model % variantCount)]);
}

std::string positionLabel(const DataSet& set, int configuration, double position)
{
    const int c = clampedConfiguration(configuration) - 1;
    constexpr int lastVariant = variantCount - 1;
    const double x = std::min(std::max(position, 0.0), static_cast<double>(lastVariant));
    const int lower = std::min(static_cast<int>(std::floor(x)), lastVariant - 1);
    const double within = x - lower;
    const int model = engine::modelIndex(c + 1, lower);
    if (within == 0.0)
        return modelLabel(set, model);
    if (within == 1.0)
        return modelLabel(set, model + 1);
    // A slot with a label of its own shares nothing with its neighbour, not
    // even the configuration: the two whole labels.
    if (!set.slotLabels[static_cast<size_t>(model)].empty() || !set.slotLabels[static_cast<size_t>(model + 1)].empty())
    {
        const std::string from = modelLabel(set, model);
        const std::string to = modelLabel(set, model + 1);
        return from.empty() || to.empty() ? "" : "between " + from + " and " + to;
    }
    std::string variant;
    if (!set.variants[static_cast<size_t>(lower)].empty() && !set.variants[static_cast<size_t>(lower + 1)].empty())
        variant = between(set.variants[static_cast<size_t>(lower)], set.variants[static_cast<size_t>(lower + 1)]);
    return joined(set.configurations[static_cast<size_t>(c)], variant);
}

std::string modelInWords(const DataSet& set, int configuration, double position)
{
    const std::string label = positionLabel(set, configuration, position);
    const bool onClosest = set.closestModel >= 0 && configuration == set.closestModel / variantCount + 1 &&
                           position == static_cast<double>(set.closestModel % variantCount);
    return onClosest ? joined(label, "closest to our universe") : label;
}

std::string configurationInWords(const DataSet& set, int configuration)
{
    const int c = clampedConfiguration(configuration) - 1;
    const std::string& label = set.configurations[static_cast<size_t>(c)];
    if (set.closestModel < 0 || set.closestModel / variantCount != c)
        return label;
    const int variant = set.closestModel % variantCount;
    const std::string& own = set.slotLabels[static_cast<size_t>(set.closestModel)];
    const std::string& variantLabel = own.empty() ? set.variants[static_cast<size_t>(variant)] : own;
    const std::string which = variantLabel.empty() ? "variant " + std::to_string(variant + 1) : variantLabel;
    return (label.empty() ? "" : label + " ") + "(with " + which + ": closest to our universe)";
}
} // namespace skyhum::data
