// The virtual desktop driving a real X client: xev reports every pointer
// event with its window-relative position, so it shows whether clicks and
// drags land where the rig says, and it quits when asked to close.
#include "rig/desktop.h"

#include <gtest/gtest.h>

namespace
{
using namespace std::chrono_literals;

bool desktopToolsInstalled()
{
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "wmctrl", "xwininfo", "import", "xev"})
        if (!rig::programAvailable(tool))
            return false;
    return true;
}

TEST(VirtualDesktop, FindsClicksDragsPhotographsAndClosesAWindow)
{
    if (!desktopToolsInstalled())
        GTEST_SKIP() << "the X tools are not installed (tools/install-deps.sh test installs them)";

    rig::VirtualDesktop desktop;
    rig::Process xev({"xev", "-name", "Rig Probe", "-geometry", "300x200+60+40", "-event", "mouse", "-event",
                      "structure"},
                     desktop.environment());
    const auto window = desktop.findWindow("Rig Probe");
    ASSERT_TRUE(window) << xev.stderrText();
    EXPECT_FALSE(desktop.findWindow("rig probe", 300ms)) << "titles are matched exactly";
    EXPECT_FALSE(desktop.findWindow("Rig Probe 2", 300ms));

    // The client area, without openbox's frame.
    const auto geometry = desktop.geometry(*window);
    EXPECT_EQ(geometry.width, 300);
    EXPECT_EQ(geometry.height, 200);
    const auto whole = desktop.windowArea(*window);

    desktop.click(whole, 120, 80);
    EXPECT_TRUE(xev.waitForStdout("ButtonRelease event", 5s)) << xev.stdoutText();
    EXPECT_NE(xev.stdoutText().find("(120,80)"), std::string::npos) << xev.stdoutText();

    // A 200 x 150 content with equal side borders of 50 and none below.
    const auto content = desktop.contentArea(*window, 200, 150);
    EXPECT_EQ(content.x, 50);
    EXPECT_EQ(content.y, 0);
    desktop.click(content, 7, 33);
    EXPECT_TRUE(xev.waitForStdout("(57,33)", 5s)) << xev.stdoutText();
    EXPECT_THROW(desktop.contentArea(*window, 301, 150), std::runtime_error);

    desktop.drag(whole, 20, 30, 220, 130, 4);
    EXPECT_TRUE(xev.waitForStdout("(220,130)", 5s)) << xev.stdoutText();
    const std::string events = xev.stdoutText();
    const auto press = events.find("(20,30)");
    const auto motion = events.find("MotionNotify", press);
    const auto release = events.rfind("ButtonRelease");
    ASSERT_NE(press, std::string::npos) << events;
    EXPECT_NE(events.find("(120,80)", press), std::string::npos) << "a step half-way: " << events;
    EXPECT_LT(motion, release) << events;
    EXPECT_NE(events.find("(220,130)", release), std::string::npos) << events;

    // xev's window is white with a small black-bordered square at 10,10.
    const auto shot = desktop.screenshot(whole);
    ASSERT_EQ(shot.width(), 300);
    ASSERT_EQ(shot.height(), 200);
    EXPECT_EQ(shot.at(200, 150), rig::Rgb::fromHex(0xffffff)) << shot.at(200, 150).describe();
    EXPECT_GT(shot.count(rig::Rgb::fromHex(0x000000)), 0u);
    const auto part = desktop.screenshot(content);
    EXPECT_EQ(part.width(), 200);
    EXPECT_EQ(part.height(), 150);

    desktop.close(*window);
    const auto status = xev.waitFor(5s);
    ASSERT_TRUE(status) << "xev did not close";
    EXPECT_FALSE(desktop.windowExists(*window));
}
} // namespace
