// A universe's text as a name.
#include "universe_name.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace skyhum::core
{
namespace
{
constexpr const char* defaultUniverseName = "Planck 2018 best fit";
// Enough digits for any double to read back to the same bits.
constexpr int roundTripDigits = 17;

// The fewest significant digits that read back as `value`.
std::string shortestText(double value)
{
    char text[32];
    for (int digits = 1; digits <= roundTripDigits; digits++)
    {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value)
            break;
    }
    return text;
}
} // namespace

std::string universeName(std::string_view text)
{
    std::istringstream fields{std::string(text)};
    std::string name;
    std::string field;
    while (fields >> field)
        name += (name.empty() ? "" : " ") + field;
    return name.empty() ? defaultUniverseName : name;
}

std::string pointName(const emulator::Parameters& point)
{
    const auto values = point.values();
    std::string name;
    for (std::size_t p = 0; p < values.size(); p++)
        name += (p == 0 ? "" : " ") + std::string(emulator::parameterNames[p]) + "=" + shortestText(values[p]);
    return name;
}
} // namespace skyhum::core
