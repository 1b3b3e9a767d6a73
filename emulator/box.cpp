// The box check: every parameter finite and within its range, give or take
// the tolerance.
#include "box.h"

#include <cmath>
#include <sstream>

namespace skyhum::emulator
{
bool withinBounds(double value, double lower, double upper)
{
    return value >= lower - boxTolerance * std::abs(lower) && value <= upper + boxTolerance * std::abs(upper);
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
        {
            std::ostringstream line;
            line.precision(10);
            line << parameterNames[i] << " = " << value << " lies outside the emulator's box [" << lower << ", "
                 << upper << "]";
            return line.str();
        }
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
