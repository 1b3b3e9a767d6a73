// Skyhum without a window, on a machine with no X server at all: only the
// private sound server runs in this test program. Started headless with
// Play, it plays what skyhum-render writes, follows the remote control, and
// ends cleanly on SIGTERM or SIGINT, with the standard output a window's
// launch prints.
#include "osc_controller.h"
#include "playing.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

using namespace std::chrono_literals;

rig::SoundServer& testSoundServer()
{
    static rig::SoundServer server;
    return server;
}

namespace
{
rig::Environment withoutDisplay()
{
    rig::Environment environment = testSoundServer().clientEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"})
        environment.erase(name);
    return environment;
}
} // namespace

TEST(Headless, PlaysFollowsTheRemoteControlAndEndsCleanlyWithNoXServer)
{
    const auto peaks = rig::runCommand({SKYHUM_RENDER, "--peaks"}, rig::currentEnvironment());
    ASSERT_TRUE(peaks.succeeded()) << peaks.err;
    for (const int quit : {SIGTERM, SIGINT})
    {
        SCOPED_TRACE(quit == SIGTERM ? "SIGTERM" : "SIGINT");
        rig::Process app({SKYHUM_PROGRAM, "--headless", "--play", "--config", "4"}, withoutDisplay());
        ASSERT_TRUE(comesToPlay(renderedLoop({"--config", "4"}), 1.0)) << app.stderrText();

        OscController controller;
        controller.send("/skyhum/position", "f", {"1.5"});
        controller.send("/skyhum/master", "f", {"0.8"});
        EXPECT_TRUE(comesToPlay(renderedLoop({"--config", "4", "--position", "1.5", "--gain", "0.8"}), 1.0))
            << app.stderrText();

        app.signal(quit);
        const auto status = app.waitFor(20s);
        ASSERT_TRUE(status);
        EXPECT_TRUE(status->succeeded()) << status->describe() << app.stderrText();
        EXPECT_EQ(app.stdoutText(), "Outputting on 2 channels\n" + peaks.out +
                                        "/skyhum/position <- f:1.500000 \n/skyhum/master <- f:0.800000 \n");
        EXPECT_EQ(app.stderrText().find("skyhum:"), std::string::npos) << app.stderrText();
    }
}
