// The matter the textbook box's knobs leave, and the geometry in words.
#include "universe_geometry.h"

#include "universe_knobs.h"

#include "emulator/box.h"

#include <cmath>
#include <cstdio>

namespace skyhum::core
{
namespace
{
// Between two values on a line, as the model's words are apart.
constexpr const char* separator = " · ";

// The decimals of the knobs that make Ω_m: Ω_Λ's.
int matterDecimals()
{
    const BoxKnobs textbook = knobsOf(UniverseBox::textbook);
    for (std::size_t knob = textbook.first; knob < textbook.first + textbook.count; knob++)
        if (universeKnobTable[knob].parameter == emulator::omegaLambdaIndex)
            return universeKnobTable[knob].decimals;
    return 0;
}
} // namespace

std::string matterText(const emulator::TextbookParameters& point)
{
    char number[32];
    std::snprintf(number, sizeof number, "%.*f", matterDecimals(), point.omegaM());
    return std::string(matterSymbol) + " = " + number;
}

const char* geometryWords(const emulator::TextbookParameters& point)
{
    if (std::fabs(point.omegaK) <= emulator::boxTolerance)
        return "flat";
    return point.omegaK > 0.0 ? "open" : "closed";
}

std::string matterAndGeometry(const emulator::TextbookParameters& point)
{
    return matterText(point) + separator + geometryWords(point);
}
} // namespace skyhum::core
