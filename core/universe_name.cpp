// A universe's text as a name.
#include "universe_name.h"
#include "number_text.h"
#include "universe_knobs.h"

#include <sstream>

namespace skyhum::core
{
namespace
{
constexpr const char* defaultUniverseName = "Planck 2018 best fit";
} // namespace

std::string universeName(std::string_view text)
{
    std::istringstream fields{std::string(text)};
    std::string name;
    std::string field;
    // Extraction skips any run of whitespace, so leading, trailing and repeated blanks vanish: "
    // a=1   b=2 " becomes "a=1 b=2".
    while (fields >> field)
        name += (name.empty() ? "" : " ") + field;
    return name.empty() ? defaultUniverseName : name;
}

std::string pointName(const UniversePoint& point)
{
    if (point.box == UniverseBox::textbook)
    {
        // In the knobs' order, as the labels write it.
        const BoxKnobs knobs = knobsOf(UniverseBox::textbook);
        std::string name;
        // knob indexes the whole universeKnobTable, not the box's share, so the first one need not
        // be 0; the separator therefore tests whether name is still empty.
        for (std::size_t knob = knobs.first; knob < knobs.first + knobs.count; knob++)
            name += (name.empty() ? "" : " ") + std::string(universeKnobTable[knob].name) + "=" +
                    shortestText(knobValue(point, knob));
        return name;
    }
    // Values and emulator::parameterNames are paired by index alone, so both must keep the same
    // order.
    const auto values = point.lambdaCdm.values();
    std::string name;
    for (std::size_t p = 0; p < values.size(); p++)
        name += (p == 0 ? "" : " ") + std::string(emulator::parameterNames[p]) + "=" + shortestText(values[p]);
    return name;
}
} // namespace skyhum::core
