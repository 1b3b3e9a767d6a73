// The box check: every parameter finite and within its range, give or take
// the tolerance.
#include "box.h"

#include <cmath>
#include <sstream>

namespace skyhum::emulator
{
// Tests parameters in their fixed order against their ranges and stops at the first that fails.
// whyOutsideBox does the work and returns a message; insideBox and requireInsideBox only look at
// whether it is empty, so the three cannot disagree.
bool withinBounds(double value, double lower, double upper)
{
    // The slack scales with the bound: an upper bound of 0.030 allows 3e-11 more.
    return value >= lower - boxTolerance * std::abs(lower) && value <= upper + boxTolerance * std::abs(upper);
}

std::string outsideRangeLine(const char* name, double value, const ParameterRange& range, const char* box)
{
    std::ostringstream line;
    // At the default six digits, 0.0300000001 would print as 0.03 and seem to lie on the bound.
    line.precision(10);
    line << name << " = " << value << " lies outside " << box << " [" << range.lower << ", " << range.upper << "]";
    return line.str();
}

std::string whyOutsideBox(const Parameters& parameters)
{
    const auto values = parameters.values();
    for (std::size_t i = 0; i < parameterCount; ++i)
    {
        const auto [lower, upper] = box[i];
        const double value = values[i];
        const bool inside = std::isfinite(value) && withinBounds(value, lower, upper);
        if (!inside)
            return outsideRangeLine(parameterNames[i], value, box[i], "the emulator's box");
    }
    return {};
}

bool insideBox(const Parameters& parameters)
{
    return whyOutsideBox(parameters).empty();
}

void requireInsideBox(const Parameters& parameters)
{
    if (auto reason = whyOutsideBox(parameters); !reason.empty())
        throw OutsideBoxError(reason);
}
} // namespace skyhum::emulator
