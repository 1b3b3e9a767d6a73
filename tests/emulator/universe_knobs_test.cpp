// The seven knobs: their values in their own units, turned to and past the
// box's ends, and written as the view writes them.
#include "core/universe_description.h"
#include "core/universe_knobs.h"
#include "emulator/box.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
using skyhum::core::universeKnobCount;
using skyhum::core::universeKnobTable;

constexpr std::size_t amplitude = 4;

TEST(UniverseKnobs, EveryKnobIsTheParameterOfItsNameInTheUnitTheCommandLineTakes)
{
    // Each knob written as NAME=VALUE reads back as the value the knob
    // gives that parameter: the names and units agree with --universe.
    skyhum::emulator::Parameters point;
    for (std::size_t knob = 0; knob < universeKnobCount; knob++)
    {
        SCOPED_TRACE(universeKnobTable[knob].name);
        const double middle = (skyhum::core::knobMinimum(knob) + skyhum::core::knobMaximum(knob)) / 2;
        point = skyhum::core::withKnob(point, knob, middle);
        const auto parsed = skyhum::core::parseUniverse(std::string(universeKnobTable[knob].name) + "="
                                                        + std::to_string(middle));
        EXPECT_NEAR(parsed.point.values()[knob], point.values()[knob], 1e-6);
        EXPECT_NEAR(skyhum::core::knobValue(point, knob), middle, 1e-12);
        EXPECT_EQ(skyhum::core::knobNamed(universeKnobTable[knob].name), knob);
        EXPECT_EQ(std::string(universeKnobTable[knob].oscAddress),
                  std::string("/skyhum/universe/") + universeKnobTable[knob].name);
    }
    EXPECT_TRUE(skyhum::emulator::insideBox(point));
    EXPECT_EQ(skyhum::core::knobNamed("ln10^{10}A_s"), universeKnobCount);
}

// The other names the text takes that OSC and cue keys can carry turn the
// knob of the parameter they set, a value under them reading as the text
// reads it; ln10^{10}A_s is not among them.
TEST(UniverseKnobs, EveryOtherNameOfTheTextTurnsTheKnobOfItsParameter)
{
    const struct
    {
        const char* name;
        const char* knob;
        double written;
    } cases[] = {{"H0", "h", 72.5}, {"N_ur", "N_eff", 3.5}};
    const auto aliases = skyhum::core::knobAliases();
    ASSERT_EQ(aliases.size(), std::size(cases));
    for (std::size_t n = 0; n < aliases.size(); n++)
    {
        const auto& c = cases[n];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(aliases[n].name, c.name);
        EXPECT_EQ(aliases[n].knob, skyhum::core::knobNamed(c.knob));
        const auto parsed = skyhum::core::parseUniverse(std::string(c.name) + "=" + std::to_string(c.written));
        const auto turned = skyhum::core::withKnob({}, aliases[n].knob, c.written / aliases[n].perKnobUnit);
        EXPECT_DOUBLE_EQ(turned.values()[aliases[n].knob], parsed.point.values()[aliases[n].knob]);
    }
}

TEST(UniverseKnobs, AValuePastAnEndStopsThereAndStaysInTheBox)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    struct Case
    {
        double value;
        bool upper;
    };
    for (const Case turn : {Case{1e9, true}, Case{infinity, true}, Case{-1e9, false}, Case{-infinity, false}})
        for (std::size_t knob = 0; knob < universeKnobCount; knob++)
        {
            SCOPED_TRACE(std::string(universeKnobTable[knob].name) + " to " + std::to_string(turn.value));
            const auto point = skyhum::core::withKnob({}, knob, turn.value);
            const auto range = skyhum::emulator::box[knob];
            EXPECT_DOUBLE_EQ(point.values()[knob], turn.upper ? range.upper : range.lower);
            EXPECT_TRUE(skyhum::emulator::insideBox(point));
            // The other six stay where they were.
            for (std::size_t other = 0; other < universeKnobCount; other++)
            {
                if (other != knob)
                {
                    EXPECT_EQ(point.values()[other], skyhum::emulator::Parameters{}.values()[other]);
                }
            }
        }
}

TEST(UniverseKnobs, AmplitudeIsWrittenInUnitsOfTenToTheMinusNine)
{
    // ln(10¹⁰ A_s) = 3.044 is A_s = 2.099e-9.
    const skyhum::emulator::Parameters planck;
    EXPECT_NEAR(skyhum::core::knobValue(planck, amplitude), std::exp(3.044) / 10, 1e-12);
    EXPECT_EQ(skyhum::core::knobText(planck, amplitude), "A_s = 2.099 × 10⁻⁹");
    EXPECT_EQ(skyhum::core::knobText(planck, 0), "ω_b = 0.02237");
    EXPECT_NEAR(skyhum::core::knobMinimum(amplitude), std::exp(2.7) / 10, 1e-12);
}
} // namespace
