// What may be wrong with a set that is played all the same: a model far
// louder or quieter than the others, which the shared normalisation would
// make the only one heard.
#include "set_warnings.h"

#include "manifest.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace skyhum::data
{
namespace
{
// A ratio for a warning: "150", "7.4e12", "1e-10".
std::string ratioText(double ratio)
{
    char text[32];
    if (ratio >= 1.0 && ratio < 1e4)
        std::snprintf(text, sizeof text, "%.0f", ratio);
    else
    {
        const int exponent = static_cast<int>(std::floor(std::log10(ratio)));
        const double mantissa = ratio / std::pow(10.0, exponent);
        std::snprintf(text, sizeof text, "%.1fe%d", mantissa, exponent);
        std::string shortened = text;
        const size_t zero = shortened.find(".0e");
        if (zero != std::string::npos)
            shortened.erase(zero, 2);
        return shortened;
    }
    return text;
}
} // namespace

std::vector<std::string> loudnessWarnings(const DataSet& set)
{
    std::array<double, engine::modelCount> largest{};
    for (size_t m = 0; m < largest.size(); m++)
        for (const double value : set.files[m].values)
            largest[m] = std::max(largest[m], std::fabs(value));
    std::array<double, engine::modelCount> sorted = largest;
    std::nth_element(sorted.begin(), sorted.begin() + 7, sorted.end());
    const double median = sorted[7];
    std::vector<std::string> warnings;
    if (median == 0.0)
        return warnings; // most models silent: nothing to compare with
    for (size_t m = 0; m < largest.size(); m++)
    {
        const double ratio = largest[m] / median;
        if (ratio > loudnessRatioLimit)
            warnings.push_back(slotName(static_cast<int>(m)) + " is " + ratioText(ratio) +
                               " times louder than the others: a unit mix-up?");
        else if (largest[m] > 0.0 && ratio < 1.0 / loudnessRatioLimit)
            warnings.push_back(slotName(static_cast<int>(m)) + " is " + ratioText(1.0 / ratio) +
                               " times quieter than the others: a unit mix-up?");
    }
    return warnings;
}
} // namespace skyhum::data
