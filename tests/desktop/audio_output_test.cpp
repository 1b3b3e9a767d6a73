// The audio output as a user meets it: choosing the device on the command
// line, and the sound server going away while the program plays.
#include "osc_controller.h"
#include "skyhum_session.h"
#include "text_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using test_text::linesOf;

namespace
{
using skyhum::core::ShowState;

// Light pixels in the status label: "no audio output" has fewer than
// "ready, push play ->", and an empty label none.
std::size_t statusLight(const SkyhumSession& session)
{
    const auto image = session.screenshot().crop(panel::statusLabel.x, panel::statusLabel.y,
                                                 panel::statusLabel.width, panel::statusLabel.height);
    std::size_t n = 0;
    for (int y = 0; y < image.height(); y++)
        for (int x = 0; x < image.width(); x++)
            n += image.at(x, y).g > 128;
    return n;
}

bool anySound(const std::vector<float>& samples)
{
    return std::any_of(samples.begin(), samples.end(), [](float s) { return s != 0.0f; });
}
} // namespace

// The test kills a sound server of its own, so that the one the other tests
// share stays up; the program reaches it through its environment.
TEST(SoundOutput, LosingTheSoundServerStopsAndSaysSoAndPlayPlaysOnceItIsBack)
{
    rig::SoundServer server;
    const auto environment = TestServers::get().desktop.environment(server.clientEnvironment());
    SkyhumSession session(environment);
    const std::size_t ready = statusLight(session);
    OscController controller;
    controller.send("/skyhum/subscribe");
    ASSERT_TRUE(controller.waitFor([](const auto& m) { return m.path == "/skyhum/state"; }, 10s));
    controller.send("/skyhum/play");
    ASSERT_TRUE(controller.waitForState([](const ShowState& s) { return s.playing; }, 10s)->playing);
    const std::size_t before = controller.received().size();
    const std::string stderrBefore = session.process().stderrText();

    server.kill();
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    const auto update = controller.waitFor(
        [](const auto& m) { return m.path == "/skyhum/state" && !m.state.playing; }, 2s, before);
    EXPECT_TRUE(update) << "no subscriber update saying stopped";
    EXPECT_TRUE(session.process().waitForStderr("skyhum: the audio output was lost: ", 2s))
        << session.process().stderrText();
    std::size_t shown = statusLight(session);
    while (!(shown + 20 < ready && shown > 20) && std::chrono::steady_clock::now() < deadline)
        shown = statusLight(session);
    EXPECT_LT(shown + 20, ready) << "the status area does not show \"no audio output\"";
    EXPECT_GT(shown, 20u);
    EXPECT_FALSE(controller.state()->playing);

    // One line of the program's own, none of PortAudio's or ALSA's.
    const std::string added = session.process().stderrText().substr(stderrBefore.size());
    const auto lines = linesOf(added);
    ASSERT_EQ(lines.size(), 1u) << added;
    EXPECT_EQ(lines[0].rfind("skyhum: the audio output was lost: ", 0), 0u) << added;

    // Back again: Play finds the new server and the loop sounds.
    server.restart();
    rig::Recorder recorder(server);
    const std::size_t start = recorder.frames();
    controller.send("/skyhum/play");
    ASSERT_TRUE(controller.waitForState([](const ShowState& s) { return s.playing; }, 10s)->playing)
        << session.process().stderrText();
    const auto heard = [&] {
        const auto samples = recorder.samples();
        return samples.size() > start * 2 &&
               anySound(std::vector<float>(samples.begin() + static_cast<std::ptrdiff_t>(start * 2), samples.end()));
    };
    const auto soundDeadline = std::chrono::steady_clock::now() + 10s;
    while (!heard() && std::chrono::steady_clock::now() < soundDeadline)
        recorder.waitForFrames(recorder.frames() + 600, 1s);
    EXPECT_TRUE(heard()) << "Play after the server came back played nothing";
    EXPECT_EQ(session.process().stderrText().substr(stderrBefore.size()), added)
        << "the second Play said more";
    controller.send("/skyhum/stop");
    EXPECT_TRUE(controller.waitForState([](const ShowState& s) { return !s.playing; }, 10s));
    const auto status = session.close();
    EXPECT_TRUE(status.succeeded()) << status.describe();
}

TEST(SoundOutput, ListAudioDevicesNeedsNoDisplayAndABadNameExitsBeforeAnyWindow)
{
    auto environment = SkyhumSession::defaultEnvironment();
    auto withoutDisplay = environment;
    withoutDisplay.erase("DISPLAY");
    const auto listed = rig::runCommand({SKYHUM_PROGRAM, "--list-audio-devices"}, withoutDisplay);
    ASSERT_TRUE(listed.succeeded()) << listed.status.describe() << "\n" << listed.err;
    EXPECT_EQ(listed.err, "");
    const auto names = linesOf(listed.out);
    // ALSA's pulse plugin is how the program reaches the sound server here.
    EXPECT_NE(std::find(names.begin(), names.end(), "pulse"), names.end()) << listed.out;
    for (const auto& name : names)
        EXPECT_FALSE(name.empty()) << listed.out;

    const auto refused = rig::runCommand({SKYHUM_PROGRAM, "--audio-device", "no such device", "--play"}, environment);
    EXPECT_TRUE(refused.status.exited && refused.status.code == 2) << refused.status.describe();
    // No channel line: nothing was built, no window opened.
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "skyhum: --audio-device: no output device is called 'no such device' "
                           "(see --list-audio-devices)\n");
}

// A named device plays as the default one does: here ALSA's pulse device,
// which reaches the same server.
TEST(SoundOutput, ANamedDevicePlays)
{
    SkyhumSession session(std::vector<std::string>{"--audio-device", "pulse"});
    rig::Recorder recorder(TestServers::get().sound);
    const std::size_t start = recorder.frames();
    session.click(panel::playButton);
    ASSERT_TRUE(recorder.waitForFrames(start + 5996, 10s));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    bool heard = false;
    while (!heard && std::chrono::steady_clock::now() < deadline)
    {
        const auto samples = recorder.samples();
        heard = anySound(std::vector<float>(samples.begin() + static_cast<std::ptrdiff_t>(start * 2), samples.end()));
        if (!heard)
            recorder.waitForFrames(recorder.frames() + 600, 1s);
    }
    EXPECT_TRUE(heard) << session.process().stderrText();
    EXPECT_EQ(session.process().stderrText(), "");
    session.click(panel::stopButton);
    const auto status = session.close();
    EXPECT_TRUE(status.succeeded()) << status.describe();
}
