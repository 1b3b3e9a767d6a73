// Playing from the keyboard: each key acts through its control as a mouse
// would, the window's keys win over a focused slider, and the focus ring
// appears only once Tab has been pressed. Run in a network namespace of its
// own (the program binds UDP 7770).
#include "osc_controller.h"
#include "playing.h"
#include "skyhum_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

using namespace std::chrono_literals;
using skyhum::core::ShowState;

namespace
{
const rig::Rgb focusRingColour = rig::Rgb::fromHex(0xffb000);

bool near(float a, float b)
{
    return std::fabs(a - b) <= 1e-4f;
}
} // namespace

// A number chooses the configuration and Space plays it and stops it: the
// state says so, and the sound is that configuration's loop.
TEST(Keys, NumberKeysChooseTheConfigurationAndSpacePlaysAndStops)
{
    SkyhumSession session;
    OscController controller;
    auto& desktop = TestServers::get().desktop;

    desktop.key(session.window(), "3");
    ASSERT_TRUE(controller.waitForState([](const ShowState& s) { return s.config == 3.0f; }, 20s));
    desktop.key(session.window(), "space");
    const auto playing = controller.waitForState([](const ShowState& s) { return s.playing; }, 20s);
    ASSERT_TRUE(playing && playing->playing);
    EXPECT_EQ(playing->config, 3.0f);
    EXPECT_TRUE(comesToPlay(programEngine().loop(3, 0.0f), gainOf(0.5)));

    desktop.key(session.window(), "5");
    ASSERT_TRUE(controller.waitForState([](const ShowState& s) { return s.config == 5.0f; }, 20s));
    EXPECT_TRUE(comesToPlay(programEngine().loop(5, 0.0f), gainOf(0.5)));

    desktop.key(session.window(), "space");
    const auto stopped = controller.waitForState([](const ShowState& s) { return !s.playing; }, 20s);
    ASSERT_TRUE(stopped);
    EXPECT_FALSE(stopped->playing);
}

// With a slider focused (clicked), the arrows still move the position and
// the master volume, by the window's steps, and not that slider's value.
// The panel shows no focus ring until Tab; then the focused control has one.
TEST(Keys, ArrowsWinOverAFocusedSliderAndTabBringsTheFocusRing)
{
    SkyhumSession session;
    OscController controller;
    auto& desktop = TestServers::get().desktop;

    session.click(panel::bwSlider);
    const auto clicked = controller.waitForState([](const ShowState& s) { return s.peakWidth != 0.7f; }, 20s);
    ASSERT_TRUE(clicked) << "the click moved the peak width, and the slider has the focus";
    const float peakWidth = clicked->peakWidth;

    const struct
    {
        const char* keys;
        float position;
        float master;
    } steps[] = {
        {"Right", 0.1f, 0.5f},       {"shift+Right", 0.11f, 0.5f}, {"Left", 0.01f, 0.5f},
        {"shift+Left", 0.0f, 0.5f},  {"Left", 0.0f, 0.5f},         {"Up", 0.0f, 0.55f},
        {"Down", 0.0f, 0.5f},        {"Down", 0.0f, 0.45f},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.keys);
        desktop.key(session.window(), step.keys);
        // A request after the key: the state answers once the key acted.
        const auto state = controller.waitForState(
            [&](const ShowState& s) { return near(s.position, step.position) && near(s.master, step.master); },
            20s);
        ASSERT_TRUE(state && near(state->position, step.position) && near(state->master, step.master))
            << "position " << (state ? state->position : -1) << ", master " << (state ? state->master : -1);
        EXPECT_EQ(state->peakWidth, peakWidth) << "the focused slider kept its value";
    }

    EXPECT_EQ(session.screenshot().count(focusRingColour), 0u) << "no ring before Tab";
    desktop.key(session.window(), "Tab");
    rig::Image ringed;
    const auto until = std::chrono::steady_clock::now() + 20s;
    while ((ringed = session.screenshot()).count(focusRingColour) == 0 && std::chrono::steady_clock::now() < until)
        ;
    // Tab moved the focus from the peak width to the band, the next control.
    const Bounds band = panel::bandSlider;
    const rig::Image around = ringed.crop(band.x - 4, band.y - 4, band.width + 8, band.height + 8);
    EXPECT_GT(around.count(focusRingColour), static_cast<std::size_t>(2 * (band.width + band.height)))
        << "a ring around the band slider";
    EXPECT_EQ(around.count(focusRingColour), ringed.count(focusRingColour)) << "and nowhere else";
}
