// What the textbook box's knobs leave, as the universe view and the
// presentation view write it: the matter and the geometry in a word, flat
// while Ω_k is 0 within the box's tolerance, so that a knob that stopped
// where matter runs out (a rounding away from 0) reads flat, not closed.
#include "core/universe_geometry.h"
#include "core/universe_knobs.h"

#include <gtest/gtest.h>

#include <string>

using skyhum::core::knobNamed;
using skyhum::core::textbookPoint;
using skyhum::core::withKnob;

TEST(UniverseGeometry, NamesTheMatterLeftAndTheGeometry)
{
    // Ω_k turned up from Ω_Λ = 0.9 stops where Ω_m reaches 0.1: a hair
    // below 0, as 1 − 0.9 − 0.1 rounds.
    const auto stopped = withKnob(textbookPoint({0.9, 0.16, 0.0}), knobNamed("Omega_k"), 0.2).textbook;
    ASSERT_NE(stopped.omegaK, 0.0) << "the case this guards no longer arises";
    const struct
    {
        skyhum::emulator::TextbookParameters point;
        const char* line;
    } cases[] = {
        {{0.7, 0.16, 0.0}, "Ω_m = 0.300 · flat"},
        {stopped, "Ω_m = 0.100 · flat"},
        {{0.7, 0.16, 1e-10}, "Ω_m = 0.300 · flat"},
        {{0.6, 0.16, 0.005}, "Ω_m = 0.395 · open"},
        {{0.0, 0.30, -0.2}, "Ω_m = 1.200 · closed"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(skyhum::core::matterAndGeometry(c.point), c.line);
    }
}
