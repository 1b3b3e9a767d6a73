// The real playback path: the stream AudioOutput::start opens, through
// PortAudio, ALSA's default device and the ALSA pulse plugin, into a private
// PulseAudio null sink whose monitor is recorded. The probe program prepares
// the loop as the program's start-up does and plays it twice; the recording
// must be the loop at gain 0.5, sample for sample.
#include "rig/rig.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace
{
using namespace std::chrono_literals;

constexpr int loopLength = 17988;

bool soundServerToolsInstalled()
{
    return rig::programAvailable("pulseaudio") && rig::programAvailable("pactl") && rig::programAvailable("parec");
}

// The positions the probe printed after each stop.
std::vector<int> stopPositions(const std::string& output)
{
    std::vector<int> positions;
    const std::regex line("stopped at (\\d+)");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
        positions.push_back(std::stoi((*it)[1]));
    return positions;
}

std::string describe(const std::vector<rig::LoopRun>& runs)
{
    std::string text;
    for (const auto& run : runs)
        text += "\n  " + run.describe();
    return text;
}

TEST(PlaybackStream, PlaysTheStartupLoopExactlyAndResumesWhereItStopped)
{
    if (!soundServerToolsInstalled())
        GTEST_SKIP() << "pulseaudio, pactl or parec is not installed (tools/install-deps.sh test installs them)";

    rig::SoundServer server;
    rig::Recorder recorder(server);
    // 1.5 s stops the first stream in the middle of the loop, far from
    // position 0, so that a restart from 0 cannot pass for a continuation.
    rig::Process probe({SKYHUM_PLAYBACK_PROBE, "1.5", "2"}, server.clientEnvironment());
    const auto status = probe.waitFor(60s);
    ASSERT_TRUE(status) << "the probe did not end";
    ASSERT_TRUE(status->succeeded()) << status->describe() << "\n" << probe.stderrText();
    const auto stops = stopPositions(probe.stdoutText());
    ASSERT_EQ(stops.size(), 2u) << probe.stdoutText();

    // The last frames reach the monitor a little after the stream closed.
    ASSERT_TRUE(recorder.waitForFrames(recorder.frames() + 3000, 10s));
    recorder.stop();

    const auto loop = rig::EngineReplica().loop(1, 0.0f);
    const auto runs = rig::findLoopRuns(recorder.samples(), 2, loop, 0.5);
    ASSERT_EQ(runs.size(), 2u) << "one run per Play expected:" << describe(runs) << "\nserver log:\n" << server.log();
    for (std::size_t i = 0; i < runs.size(); i++)
    {
        EXPECT_TRUE(runs[i].exact()) << runs[i].describe();
        RecordProperty("dropouts_" + std::to_string(i), static_cast<int>(runs[i].dropouts));
    }

    // The first Play starts at position 0, the second where the first
    // stream's callback stopped.
    EXPECT_EQ(runs[0].loopStart, 0) << runs[0].describe();
    EXPECT_EQ(runs[1].loopStart, stops[0]) << runs[1].describe();
    // Stop discards what the output still held (PortAudio's ALSA host
    // drops its buffer instead of draining it), so a run ends a little
    // before the position where the callback stopped; never a second.
    for (std::size_t i = 0; i < 2; i++)
    {
        const int dropped = rig::loopPosition(stops[i], -runs[i].loopEnd(), loopLength);
        EXPECT_LT(dropped, 5996) << "stream " << i << " stopped at " << stops[i] << ": " << runs[i].describe();
        RecordProperty("dropped_at_stop_" + std::to_string(i), dropped);
    }
    EXPECT_GT(runs[0].frames, 5996u) << runs[0].describe();
    EXPECT_GT(runs[1].frames, 5996u) << runs[1].describe();
}

bool machineHasSoundCard()
{
    std::ifstream cards("/proc/asound/cards");
    std::string first;
    return cards && std::getline(cards, first) && first.find("no soundcards") == std::string::npos && !first.empty();
}

// The sound server dies under a playing stream: polling finds the stream
// ended within two seconds, one line says so (none of PortAudio's or ALSA's
// own), and a start once the server is back plays the loop again.
TEST(PlaybackStream, ALostServerIsNoticedOnceAndTheNextStartPlaysAgain)
{
    if (!soundServerToolsInstalled())
        GTEST_SKIP() << "pulseaudio, pactl or parec is not installed (tools/install-deps.sh test installs them)";

    rig::SoundServer server;
    rig::TempDir folder("skyhum-lost");
    const auto go = folder.path() / "go";
    rig::Process probe({SKYHUM_PLAYBACK_PROBE, "--until-lost", go.string()}, server.clientEnvironment());
    ASSERT_TRUE(probe.waitForStdout("playing\n", 60s)) << probe.stderrText();
    const std::string errBefore = probe.stderrText();

    server.kill();
    EXPECT_TRUE(probe.waitForStdout("output lost\n", 2s)) << probe.stdoutText();
    EXPECT_EQ(probe.stderrText().substr(errBefore.size()),
              "skyhum: the audio output was lost: the sound server or audio device went away; Play tries again\n");

    server.restart();
    rig::Recorder recorder(server);
    std::ofstream(go.string()).put('\n');
    const auto status = probe.waitFor(30s);
    ASSERT_TRUE(status) << "the probe did not end";
    EXPECT_TRUE(status->succeeded()) << status->describe() << "\n" << probe.stderrText();
    EXPECT_NE(probe.stdoutText().find("playing again\n"), std::string::npos) << probe.stdoutText();
    ASSERT_TRUE(recorder.waitForFrames(recorder.frames() + 3000, 10s));
    recorder.stop();
    const auto runs = rig::findLoopRuns(recorder.samples(), 2, rig::EngineReplica().loop(1, 0.0f), 0.5);
    ASSERT_EQ(runs.size(), 1u) << describe(runs);
    EXPECT_TRUE(runs[0].exact()) << runs[0].describe();
    EXPECT_EQ(probe.stderrText().substr(errBefore.size()).find("cannot"), std::string::npos) << probe.stderrText();
}

TEST(PlaybackStream, WithoutAnyOutputDeviceReportsItAndPlaysNothing)
{
    if (machineHasSoundCard())
        GTEST_SKIP() << "this machine has a sound card, so ALSA finds an output device";

    rig::TempDir home("skyhum-home");
    rig::TempDir runtime("skyhum-runtime");
    auto environment = rig::currentEnvironment();
    for (const char* name : {"ALSA_CONFIG_PATH", "PULSE_SINK", "PULSE_COOKIE", "PULSE_RUNTIME_PATH", "XDG_CONFIG_HOME"})
        environment.erase(name);
    environment["HOME"] = home.path().string();
    environment["XDG_RUNTIME_DIR"] = runtime.path().string();
    environment["PULSE_SERVER"] = "unix:" + (runtime.path() / "nobody-listens").string();

    rig::Process probe({SKYHUM_PLAYBACK_PROBE, "0.5"}, environment);
    const auto status = probe.waitFor(60s);
    ASSERT_TRUE(status) << "the probe did not end";
    const std::string out = probe.stdoutText();
    const std::string err = probe.stderrText();
    EXPECT_TRUE(status->exited && status->code == 2) << status->describe() << "\nstderr:\n" << err;
    EXPECT_NE(out.find("Outputting on 2 channels\n"), std::string::npos) << out;
    EXPECT_NE(out.find("playback did not start"), std::string::npos) << out;
    EXPECT_EQ(out.find("stopped at"), std::string::npos) << out;
    EXPECT_NE(err.find("skyhum: no audio output device found\n"), std::string::npos) << err;
    EXPECT_NE(err.find("skyhum: cannot open the audio output: "), std::string::npos) << err;
}
} // namespace
