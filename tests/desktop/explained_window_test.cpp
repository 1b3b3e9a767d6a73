// The window explains itself on the real desktop: the master slider's
// tooltip follows its value, and the presentation view takes the whole
// screen, answers keys and OSC, and gives the panel back pixel for pixel.
#include "osc_controller.h"
#include "playing.h"
#include "skyhum_session.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

using namespace std::chrono_literals;
using skyhum::core::ShowState;

namespace
{
// The program's visible windows other than its main one: a tooltip.
std::vector<rig::WindowId> otherWindows(pid_t pid, rig::WindowId main)
{
    const auto found = rig::runCommand({"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(pid), ""},
                                       TestServers::get().desktop.environment());
    std::vector<rig::WindowId> others;
    std::istringstream ids(found.out);
    for (std::string id; std::getline(ids, id);)
        if (!id.empty() && std::stoul(id) != main)
            others.push_back(std::stoul(id));
    return others;
}

// Rests the mouse on (x, y) of the panel after a move away, and returns a
// picture of the tooltip that shows (empty when none shows).
rig::Image tooltipAt(SkyhumSession& session, int x, int y)
{
    auto& desktop = TestServers::get().desktop;
    const rig::Area& panel = session.panelArea();
    const std::string window = std::to_string(panel.window);
    const pid_t pid = session.process().pid();
    desktop.tool({"xdotool", "mousemove", "--window", window, "1", "1"});
    waitUntil([&] { return otherWindows(pid, session.window()).empty(); }, 10s);
    desktop.tool({"xdotool", "mousemove", "--window", window, std::to_string(panel.x + x), std::to_string(panel.y + y)});
    rig::Image shot;
    waitUntil(
        [&] {
            const auto others = otherWindows(pid, session.window());
            if (others.empty())
                return false;
            // The tooltip fades in: wait for two equal pictures.
            const rig::Image now = desktop.screenshot(desktop.windowArea(others.front()));
            const bool settled = now == shot && now.width() > 0;
            shot = now;
            return settled;
        },
        10s);
    return shot;
}

bool fillsTheScreen(rig::WindowId window)
{
    const auto g = TestServers::get().desktop.geometry(window);
    return g.x == 0 && g.y == 0 && g.width == 1024 && g.height == 768;
}
} // namespace

// The in-process tests read the tooltip's words; here the real program's
// tooltip on master shows, and its picture changes with the value and comes
// back with it.
TEST(ExplainedWindow, TheMasterTooltipShowsTheSlidersValue)
{
    SkyhumSession session;
    OscController controller;
    const int x = panel::masterSlider.centreX();
    const int y = panel::masterSlider.y + 4; // on the slider, away from its thumb
    const rig::Image atHalf = tooltipAt(session, x, y);
    ASSERT_GT(atHalf.width(), 0) << "a tooltip on master";

    controller.send("/skyhum/master", "f", {"0.8"});
    ASSERT_TRUE(controller.waitForState([](const ShowState& s) { return s.master == 0.8f; }, 20s));
    const rig::Image atEight = tooltipAt(session, x, y);
    ASSERT_GT(atEight.width(), 0);
    EXPECT_NE(atEight, atHalf) << "0.80 reads differently from 0.50";

    controller.send("/skyhum/master", "f", {"0.5"});
    ASSERT_TRUE(controller.waitForState([](const ShowState& s) { return s.master == 0.5f; }, 20s));
    EXPECT_EQ(tooltipAt(session, x, y), atHalf) << "the same value, the same words";
}

// F11 takes the whole screen; Space plays there as in the panel, and OSC
// moves what it shows; F11 again gives back the panel exactly as it was.
TEST(ExplainedWindow, PresentationFillsTheScreenAnswersKeysAndOscAndGivesThePanelBack)
{
    SkyhumSession session;
    OscController controller;
    auto& desktop = TestServers::get().desktop;
    const rig::WindowGeometry before = desktop.geometry(session.window());
    const rig::Image panelBefore = session.screenshot();

    desktop.key(session.window(), "F11");
    ASSERT_TRUE(waitUntil([&] { return fillsTheScreen(session.window()); })) << "the window fills the screen";
    const rig::Area screen = desktop.windowArea(session.window());
    // Mostly the spectrum's plot, shaded over the band that sounds (all of
    // it at the start), and the panel's blue around it. The window takes
    // the screen before the view is painted into it, and under load a
    // half-painted screen can stay the same for two shots: wait for two
    // equal shots of the view itself.
    const auto shaded = [](const rig::Image& shot) { return shot.count(rig::Rgb::fromHex(0x1d5a78)); };
    const auto blue = [](const rig::Image& shot) { return shot.count(rig::Rgb::fromHex(0x003650)); };
    rig::Image stopped;
    const bool shown = waitUntil([&] {
        const rig::Image now = desktop.screenshot(screen);
        const bool settled = now == stopped && shaded(now) > static_cast<std::size_t>(1024 * 768 / 4) &&
                             blue(now) > static_cast<std::size_t>(1024 * 768 / 10);
        stopped = now;
        return settled;
    });
    ASSERT_TRUE(shown) << "the spectrum fills most of the screen: " << shaded(stopped) << " shaded and "
                       << blue(stopped) << " blue pixels of " << 1024 * 768;

    // Space plays, as the Play button does: the start-up loop at 0.5.
    desktop.key(session.window(), "space");
    ASSERT_TRUE(controller.waitForState([](const ShowState& s) { return s.playing; }, 20s));
    EXPECT_TRUE(comesToPlay(programEngine().loop(1, 0.0f), gainOf(0.5)));
    // "Playing" replaces "Stopped" on the screen; a remote master moves it.
    rig::Image playing;
    ASSERT_TRUE(waitUntil([&] { return (playing = desktop.screenshot(screen)) != stopped; }));
    controller.send("/skyhum/master", "f", {"0.9"});
    ASSERT_TRUE(controller.waitForState([](const ShowState& s) { return s.master == 0.9f; }, 20s));
    ASSERT_TRUE(waitUntil([&] { return desktop.screenshot(screen) != playing; })) << "the master's text follows OSC";

    // Back to where it was, and the panel pixel for pixel as before (the
    // master slider and the status as they were: stopped, at 0.5).
    desktop.key(session.window(), "space");
    controller.send("/skyhum/master", "f", {"0.5"});
    ASSERT_TRUE(
        controller.waitForState([](const ShowState& s) { return !s.playing && s.master == 0.5f; }, 20s));
    desktop.key(session.window(), "F11");
    ASSERT_TRUE(waitUntil([&] {
        const auto g = desktop.geometry(session.window());
        return g.x == before.x && g.y == before.y && g.width == before.width && g.height == before.height;
    })) << "the window's place and size come back";
    ASSERT_TRUE(waitUntil([&] { return session.screenshot() == panelBefore; }))
        << "the panel comes back pixel for pixel";
}

// `--present` opens in presentation view; Esc leaves it.
TEST(ExplainedWindow, PresentOptionOpensFullScreenAndEscapeLeaves)
{
    rig::Process app({SKYHUM_PROGRAM, "--present"}, SkyhumSession::defaultEnvironment());
    const auto window = SkyhumSession::windowOf(app.pid(), 30s);
    ASSERT_TRUE(window) << app.stderrText();
    ASSERT_TRUE(waitUntil([&] { return fillsTheScreen(*window); })) << "full screen from the start";
    auto& desktop = TestServers::get().desktop;
    // Escape once the view is up. Once in a full run a single Escape sent
    // right after the window filled the screen was not seen; pressing
    // again is what a user would do, and Escape outside the view does
    // nothing, so a second press cannot hide a wrong leave.
    bool left = false;
    for (int attempt = 0; attempt < 3 && !left; attempt++)
    {
        desktop.key(*window, "Escape");
        left = waitUntil([&] { return desktop.geometry(*window).width < 1024; }, 5s);
    }
    ASSERT_TRUE(left) << "the panel's window again";
    desktop.close(*window);
    const auto status = app.waitFor(20s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->succeeded()) << status->describe();
}
