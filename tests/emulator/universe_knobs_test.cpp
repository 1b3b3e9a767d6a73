// The knobs of both boxes: their values in their own units, turned to and
// past the box's ends (the textbook box's Ω_Λ and Ω_k also where matter
// runs out), refused on a universe of the other box, and written as the
// view writes them.
#include "core/control_state.h"
#include "core/universe_description.h"
#include "core/universe_knobs.h"
#include "emulator/box.h"
#include "emulator/textbook_box.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace
{
using skyhum::core::knobsOf;
using skyhum::core::UniverseBox;
using skyhum::core::UniversePoint;
using skyhum::core::universeKnobCount;
using skyhum::core::universeKnobTable;

constexpr std::size_t amplitude = 4;
constexpr double infinity = std::numeric_limits<double>::infinity();

std::size_t knob(const char* name)
{
    return skyhum::core::knobNamed(name);
}

TEST(UniverseKnobs, EveryKnobIsTheParameterOfItsNameInTheUnitTheCommandLineTakes)
{
    // Each knob written as NAME=VALUE reads back as the value the knob
    // gives that parameter, in a universe of the knob's box: the names and
    // units agree with --universe.
    for (const UniverseBox box : {UniverseBox::lambdaCdm, UniverseBox::textbook})
    {
        UniversePoint point;
        point.box = box;
        for (std::size_t knob = knobsOf(box).first; knob < knobsOf(box).first + knobsOf(box).count; knob++)
        {
            SCOPED_TRACE(universeKnobTable[knob].name);
            const double middle = (skyhum::core::knobMinimum(knob) + skyhum::core::knobMaximum(knob)) / 2;
            point = skyhum::core::withKnob(point, knob, middle);
            const auto parsed = skyhum::core::parseUniverse(std::string(universeKnobTable[knob].name) + "="
                                                            + std::to_string(middle));
            ASSERT_EQ(parsed.box(), box);
            EXPECT_NEAR(skyhum::core::knobValue(parsed.point, knob), skyhum::core::knobValue(point, knob), 1e-6);
            EXPECT_NEAR(skyhum::core::knobValue(point, knob), middle, 1e-12);
        }
        EXPECT_TRUE(box == UniverseBox::lambdaCdm ? skyhum::emulator::insideBox(point.lambdaCdm)
                                                  : skyhum::emulator::insideTextbookBox(point.textbook));
    }
    EXPECT_EQ(skyhum::core::knobNamed("ln10^{10}A_s"), universeKnobCount);
}

// One table for both boxes: the ΛCDM box's seven rows first, in the order of
// the /skyhum/universe reply, then the textbook's three, each row naming
// the parameter it turns, found by its name, listening on its address.
TEST(UniverseKnobs, EachBoxHasOneRunOfRowsThatNameTheirParameters)
{
    EXPECT_EQ(knobsOf(UniverseBox::lambdaCdm).first, 0u);
    EXPECT_EQ(knobsOf(UniverseBox::lambdaCdm).count, skyhum::emulator::parameterCount);
    EXPECT_EQ(knobsOf(UniverseBox::textbook).first, skyhum::emulator::parameterCount);
    EXPECT_EQ(knobsOf(UniverseBox::textbook).count, skyhum::emulator::textbookParameterCount);
    for (std::size_t k = 0; k < universeKnobCount; k++)
    {
        const auto& row = universeKnobTable[k];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(knob(row.name), k);
        EXPECT_EQ(std::string(row.oscAddress), std::string("/skyhum/universe/") + row.name);
        if (row.box == UniverseBox::lambdaCdm)
        {
            EXPECT_EQ(row.parameter, k);
        }
    }
    struct Textbook
    {
        const char* name;
        const char* symbol;
        std::size_t parameter;
    };
    const Textbook textbook[] = {{"Omega_Lambda", "Ω_Λ", skyhum::emulator::omegaLambdaIndex},
                                 {"Omega_k", "Ω_k", skyhum::emulator::omegaKIndex},
                                 {"f_b", "Ω_b/Ω_m", skyhum::emulator::baryonFractionIndex}};
    for (std::size_t n = 0; n < std::size(textbook); n++)
    {
        const auto& row = universeKnobTable[knobsOf(UniverseBox::textbook).first + n];
        EXPECT_STREQ(row.name, textbook[n].name);
        EXPECT_STREQ(row.symbol, textbook[n].symbol);
        EXPECT_EQ(row.box, UniverseBox::textbook);
        EXPECT_STREQ(skyhum::emulator::textbookParameterNames[row.parameter], textbook[n].name);
    }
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
        EXPECT_DOUBLE_EQ(turned.lambdaCdm.values()[aliases[n].knob], parsed.point.lambdaCdm.values()[aliases[n].knob]);
    }
}

TEST(UniverseKnobs, AValuePastAnEndStopsThereAndStaysInTheBox)
{
    struct Case
    {
        double value;
        bool upper;
    };
    for (const Case turn : {Case{1e9, true}, Case{infinity, true}, Case{-1e9, false}, Case{-infinity, false}})
        for (std::size_t knob = 0; knob < skyhum::core::lambdaCdmKnobCount; knob++)
        {
            SCOPED_TRACE(std::string(universeKnobTable[knob].name) + " to " + std::to_string(turn.value));
            const auto point = skyhum::core::withKnob({}, knob, turn.value).lambdaCdm;
            const auto range = skyhum::emulator::box[knob];
            EXPECT_DOUBLE_EQ(point.values()[knob], turn.upper ? range.upper : range.lower);
            EXPECT_TRUE(skyhum::emulator::insideBox(point));
            // The other six stay where they were.
            for (std::size_t other = 0; other < skyhum::core::lambdaCdmKnobCount; other++)
            {
                if (other != knob)
                {
                    EXPECT_EQ(point.values()[other], skyhum::emulator::Parameters{}.values()[other]);
                }
            }
        }
}

// The textbook box's knobs stop at its ends, and Ω_Λ and Ω_k also where the
// other leaves Ω_m at its least (0.1): the knob stops where matter runs out,
// and the universe it stops at is one the emulator takes.
TEST(UniverseKnobs, ATextbookKnobStopsAtItsBoxOrWhereMatterRunsOut)
{
    struct Case
    {
        double omegaLambda, baryonFraction, omegaK; // where it starts
        const char* knob;
        double value;
        double stops;
    };
    const Case cases[] = {
        {0.7, 0.16, 0.0, "Omega_Lambda", 0.5, 0.5},        // inside: where it is turned
        {0.7, 0.16, 0.0, "Omega_Lambda", infinity, 0.9},   // the box's end leaves Ω_m = 0.1
        {0.7, 0.16, 0.1, "Omega_Lambda", 1e9, 0.8},        // matter runs out first
        {0.7, 0.16, -0.2, "Omega_Lambda", 1e9, 0.9},       // closed: the box's end first
        {0.7, 0.16, 0.2, "Omega_Lambda", -infinity, 0.0},
        {0.7, 0.16, 0.0, "Omega_k", infinity, 0.2},        // both ends at once
        {0.85, 0.16, 0.0, "Omega_k", 0.2, 0.05},           // matter runs out first
        {0.9, 0.16, 0.0, "Omega_k", 0.1, 0.0},             // no more room at all
        {0.9, 0.16, 0.0, "Omega_k", -1e9, -0.2},
        {0.9, 0.16, 0.0, "f_b", infinity, 0.30},           // matter's edge does not hold the baryons
        {0.9, 0.16, 0.0, "f_b", -infinity, 0.05},
        {0.0, 0.16, 0.0, "f_b", 0.2, 0.2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.knob) + " from Ω_Λ = " + std::to_string(c.omegaLambda) + ", Ω_k = " +
                     std::to_string(c.omegaK) + " to " + std::to_string(c.value));
        const UniversePoint from = skyhum::core::textbookPoint({c.omegaLambda, c.baryonFraction, c.omegaK});
        const UniversePoint turned = skyhum::core::withKnob(from, knob(c.knob), c.value);
        EXPECT_EQ(turned.box, UniverseBox::textbook);
        EXPECT_NEAR(skyhum::core::knobValue(turned, knob(c.knob)), c.stops, 1e-12);
        EXPECT_TRUE(skyhum::emulator::insideTextbookBox(turned.textbook))
            << skyhum::emulator::whyOutsideTextbookBox(turned.textbook);
        // The other two stay where they were.
        for (const char* other : {"Omega_Lambda", "Omega_k", "f_b"})
            if (std::string(other) != c.knob)
            {
                EXPECT_EQ(skyhum::core::knobValue(turned, knob(other)), skyhum::core::knobValue(from, knob(other)))
                    << other;
            }
    }
    EXPECT_EQ(skyhum::core::knobMinimum(knob("Omega_k")), -0.2);
    EXPECT_EQ(skyhum::core::knobMaximum(knob("Omega_Lambda")), 0.9);
    EXPECT_EQ(skyhum::core::knobMaximum(knob("f_b")), 0.30);
}

// A knob of one box says nothing of a universe of the other: reading or
// turning it there is a mistake, and the controls' state refuses it
// without a change, saying why, whichever box plays.
TEST(UniverseKnobs, AKnobOfTheOtherBoxTurnsNothing)
{
    const struct
    {
        UniversePoint playing;
        const char* knob;
    } cases[] = {{UniversePoint{}, "Omega_k"}, {skyhum::core::textbookPoint({}), "omega_b"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.knob);
        EXPECT_THROW(skyhum::core::knobValue(c.playing, knob(c.knob)), std::invalid_argument);
        EXPECT_THROW(skyhum::core::withKnob(c.playing, knob(c.knob), 0.1), std::invalid_argument);
        skyhum::core::ControlState state;
        state.universePoint = c.playing;
        const skyhum::core::Changes changes = skyhum::core::setKnob(state, knob(c.knob), 0.1);
        EXPECT_TRUE(changes.otherBox);
        EXPECT_FALSE(changes.any());
        EXPECT_EQ(*state.universePoint, c.playing);
    }
    // Its own box's knob turns it.
    skyhum::core::ControlState state;
    state.universePoint = skyhum::core::textbookPoint({});
    const skyhum::core::Changes changes = skyhum::core::setKnob(state, knob("Omega_k"), 0.1);
    EXPECT_TRUE(changes.universe);
    EXPECT_FALSE(changes.otherBox);
    EXPECT_EQ(state.universePoint->textbook.omegaK, 0.1);
}

TEST(UniverseKnobs, AmplitudeIsWrittenInUnitsOfTenToTheMinusNine)
{
    // ln(10¹⁰ A_s) = 3.044 is A_s = 2.099e-9.
    const UniversePoint planck;
    EXPECT_NEAR(skyhum::core::knobValue(planck, amplitude), std::exp(3.044) / 10, 1e-12);
    EXPECT_EQ(skyhum::core::knobText(planck, amplitude), "A_s = 2.099 × 10⁻⁹");
    EXPECT_EQ(skyhum::core::knobText(planck, 0), "ω_b = 0.02237");
    EXPECT_NEAR(skyhum::core::knobMinimum(amplitude), std::exp(2.7) / 10, 1e-12);
}

// The textbook's values as a class reads them, flat space reached by steps
// that leave a rounding below zero reading as 0.000, not −0.000.
TEST(UniverseKnobs, TextbookValuesAreWrittenInTheBoxsSymbols)
{
    const UniversePoint ours = skyhum::core::textbookPoint({0.7, 0.16, 0.1 - 0.1 * 3 + 0.2});
    ASSERT_LT(ours.textbook.omegaK, 0.0);
    EXPECT_EQ(skyhum::core::knobText(ours, knob("Omega_Lambda")), "Ω_Λ = 0.700");
    EXPECT_EQ(skyhum::core::knobText(ours, knob("Omega_k")), "Ω_k = 0.000");
    EXPECT_EQ(skyhum::core::knobText(ours, knob("f_b")), "Ω_b/Ω_m = 0.160");
    EXPECT_EQ(skyhum::core::knobText(skyhum::core::textbookPoint({0.7, 0.16, -0.15}), knob("Omega_k")),
              "Ω_k = -0.150");
}
} // namespace
