// Skyhum without a window, on a machine with no X server at all: only the
// private sound server runs in this test program. Started headless with
// Play, it plays what skyhum-render writes, follows the remote control, and
// ends cleanly on SIGTERM or SIGINT, with the standard output a window's
// launch prints.
#include "osc_controller.h"
#include "playing.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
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

// A second instance, or anything else on the port: without a window the
// remote control is the only control, so the start fails in one line that
// names the port, with status 2, where a service manager sees it.
TEST(Headless, APortThatCannotBeBoundEndsTheStartInOneLine)
{
    const int taken = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(taken, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(7770);
    ASSERT_EQ(bind(taken, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const auto result =
        rig::runCommand({SKYHUM_PROGRAM, "--headless", "--play", "--quiet"}, withoutDisplay(), 60s);
    close(taken);
    ASSERT_FALSE(result.timedOut) << "it ran on without its remote control";
    EXPECT_TRUE(result.status.exited && result.status.code == 2) << result.status.describe();
    EXPECT_EQ(result.err, "skyhum: cannot listen on UDP port 7770: it is taken by another program: --headless is "
                          "controlled over OSC only\n");
}

// A controller's burst, 5,000 values sent while the program reads nothing
// (stopped, as a busy machine may leave it): the socket's buffer holds them
// all, and the sound ends on the last value sent, not an older one. The
// kernel grants the buffer only up to net.core.rmem_max.
TEST(Headless, ABurstOfMessagesEndsOnItsLastValue)
{
    constexpr int burst = 5000;
    long limit = 0;
    std::ifstream("/proc/sys/net/core/rmem_max") >> limit;
    if (limit < 4L * 1024 * 1024)
        GTEST_SKIP() << "net.core.rmem_max is " << limit << " bytes here, below the 4 MB the program asks for";
    rig::Process app({SKYHUM_PROGRAM, "--headless", "--quiet"}, withoutDisplay());
    OscController controller;
    ASSERT_TRUE(controller.waitForState([](const auto&) { return true; }, 60s)) << app.stderrText();

    app.signal(SIGSTOP);
    for (int n = 0; n < burst - 1; n++)
        controller.send("/skyhum/master", "f", {std::to_string((n % 50) / 100.0)});
    controller.send("/skyhum/master", "f", {"0.9"});
    app.signal(SIGCONT);
    const auto last = controller.waitForState([](const auto& s) { return s.master == 0.9f; }, 30s);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->master, 0.9f) << "the burst ended on an older value";
    const std::string out = app.stdoutText();
    std::size_t traced = 0;
    for (auto at = out.find("/skyhum/master <- "); at != std::string::npos; at = out.find("/skyhum/master <- ", at + 1))
        traced++;
    EXPECT_EQ(traced, static_cast<std::size_t>(burst)) << "messages lost";
    app.signal(SIGTERM);
    const auto status = app.waitFor(20s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->succeeded()) << status->describe();
}

// Started before its sound server, as a service may be at boot: Play says
// once that it waits and tries again, the state says stopped meanwhile, and
// the sound starts once the server is up, with no one pressing Play again.
TEST(Headless, APlayBeforeTheSoundServerIsUpPlaysOnceItComes)
{
    const auto loop = renderedLoop({"--config", "2"});
    testSoundServer().kill();
    rig::Process app({SKYHUM_PROGRAM, "--headless", "--play", "--quiet", "--config", "2"}, withoutDisplay());
    const std::string waits = "skyhum: Play waits for the audio output, trying again every 2 s\n";
    ASSERT_TRUE(app.waitForStderr(waits, 60s)) << app.stderrText();
    OscController controller;
    const auto stopped = controller.state(20s);
    ASSERT_TRUE(stopped) << app.stderrText();
    EXPECT_FALSE(stopped->playing);

    testSoundServer().restart();
    EXPECT_TRUE(comesToPlay(loop, 1.0)) << app.stderrText();
    const auto playing = controller.waitForState([](const auto& s) { return s.playing; }, 20s);
    ASSERT_TRUE(playing);
    EXPECT_TRUE(playing->playing);
    const std::string errors = app.stderrText();
    EXPECT_EQ(errors.find(waits), errors.rfind(waits)) << "said once: " << errors;
    std::size_t reasons = 0;
    for (auto at = errors.find("skyhum: cannot "); at != std::string::npos; at = errors.find("skyhum: cannot ", at + 1))
        reasons++;
    EXPECT_LE(reasons, 1u) << "the reason at most once: " << errors;

    app.signal(SIGTERM);
    const auto status = app.waitFor(20s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->succeeded()) << status->describe();
}
