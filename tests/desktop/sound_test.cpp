// What the program plays, and how its controls change it, heard through the
// default audio output sample for sample.
#include "playing.h"
#include "skyhum_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <optional>
#include <thread>

using namespace std::chrono_literals;

namespace
{
// Stopping drops what the output device still held, at most this much.
constexpr int maximumDroppedFrames = 5996;

// The one whole number in first..last for which `fits` holds, if exactly
// one does.
template <typename Fits>
std::optional<int> theOnly(int first, int last, Fits fits)
{
    std::optional<int> found;
    for (int k = first; k <= last; k++)
    {
        if (fits(k))
        {
            if (found)
                return std::nullopt;
            found = k;
        }
    }
    return found;
}
} // namespace

TEST(Sound, PlayGivesTheStartUpLoopAtHalfVolumeAndStopThenPlayContinues)
{
    const auto loop = programEngine().loop(1, 0.0f);
    SkyhumSession session;
    rig::Recorder recorder(TestServers::get().sound);

    // Stop with nothing playing, and a second Play while playing, change
    // nothing: one stream at a time.
    session.click(panel::stopButton);
    session.click(panel::playButton);
    session.click(panel::playButton);
    std::this_thread::sleep_for(1000ms);
    session.click(panel::stopButton);
    std::this_thread::sleep_for(1000ms);
    session.click(panel::playButton);
    std::this_thread::sleep_for(1500ms);
    session.click(panel::stopButton);
    std::this_thread::sleep_for(800ms);
    recorder.stop();

    const auto runs = rig::findLoopRuns(recorder.samples(), 2, loop, 0.5);
    ASSERT_EQ(runs.size(), 2u) << "two stretches of sound, one per Play";
    for (std::size_t i = 0; i < runs.size(); i++)
    {
        EXPECT_TRUE(runs[i].exact()) << runs[i].describe();
        RecordProperty("dropouts_" + std::to_string(i), static_cast<int>(runs[i].dropouts));
    }

    // The first Play starts the loop at sample 0. The second goes on where
    // the first stopped (less what the device dropped at Stop); starting
    // over at 0 would land more than a second past the first run's end.
    EXPECT_EQ(runs[0].loopStart, 0) << runs[0].describe();
    ASSERT_LT(runs[0].loopEnd() + maximumDroppedFrames, static_cast<int>(loop.size())) << runs[0].describe();
    const int resumedAfter = rig::loopPosition(runs[1].loopStart, -runs[0].loopEnd(), loop.size());
    EXPECT_LT(resumedAfter, maximumDroppedFrames) << runs[0].describe() << "; then " << runs[1].describe();

    // skyhum-render's default file holds exactly what was played.
    for (const auto& run : rig::findLoopRuns(recorder.samples(), 2, renderedLoop({}), 1.0))
        EXPECT_TRUE(run.exact()) << "against the rendered file: " << run.describe();
}

// The same loop on every launch, whatever else in the process does to the C
// library's rand(): a library that calls srand when it is loaded, or the
// first sound client since boot, which creates its database in an empty
// /dev/shm and calls srand while doing so.
TEST(Sound, PlayGivesTheStartUpLoopWhateverTheProcessDoesToRand)
{
    const auto loop = programEngine().loop(1, 0.0f);
    const bool privateMounts =
        rig::runCommand({"unshare", "--mount", "sh", "-c", "mount -t tmpfs tmpfs /dev/shm"}, rig::currentEnvironment())
            .succeeded();

    struct Launch
    {
        const char* name;
        std::vector<std::string> command;
        const char* preload;
        const char* stderrLine; // shows that the launch did what it is for
    };
    const Launch launches[] = {
        {"a library that calls srand(4242) when loaded", {SKYHUM_PROGRAM}, SKYHUM_SRAND_ON_LOAD,
         "srand_on_load: srand(4242)\n"},
        {"an empty private /dev/shm",
         {"unshare", "--mount", "sh", "-c",
          "mount -t tmpfs tmpfs /dev/shm && [ -z \"$(ls -A /dev/shm)\" ] && exec \"$0\"", SKYHUM_PROGRAM},
         nullptr, nullptr},
    };
    for (const Launch& launch : launches)
    {
        SCOPED_TRACE(launch.name);
        if (launch.command.front() == "unshare" && !privateMounts)
        {
            std::cout << "skipped (no private mounts here): " << launch.name << std::endl;
            continue;
        }
        auto environment = SkyhumSession::defaultEnvironment();
        if (launch.preload != nullptr)
            environment["LD_PRELOAD"] = launch.preload;
        SkyhumSession session(environment, launch.command);
        if (launch.stderrLine != nullptr)
        {
            ASSERT_NE(session.process().stderrText().find(launch.stderrLine), std::string::npos)
                << session.process().stderrText();
        }

        session.click(panel::playButton);
        EXPECT_TRUE(playsLoop(record(1500ms), loop, 0.5));
        const auto status = session.close();
        EXPECT_TRUE(status.succeeded()) << status.describe() << "\n" << session.process().stderrText();
    }
}

TEST(Sound, VolumeSliderChangesTheGain)
{
    const auto loop = programEngine().loop(1, 0.0f);
    SkyhumSession session;
    session.click(panel::playButton);
    // A click on the track, well above the middle, sets a higher volume.
    session.click(panel::masterSlider.centreX(), panel::masterSlider.y + panel::masterSlider.height / 4);
    SkyhumSession::settle();
    const auto recording = record(1500ms);

    const auto percent =
        theOnly(0, 100, [&](int k) { return bool(playsLoop(recording, loop, gainOf(k * 0.01))); });
    ASSERT_TRUE(percent.has_value()) << "the recording is the loop at no single volume step";
    EXPECT_GT(*percent, 50) << "the volume rose from 0.5";
}

TEST(Sound, ModelSlidersChangeTheLoopToTheirBlend)
{
    SkyhumSession session;
    session.click(panel::playButton);

    // Configuration 2: the "+" button at the right end of the number box.
    session.click(panel::omVSlider.x + panel::omVSlider.width - 17, panel::omVSlider.centreY());
    SkyhumSession::settle();
    EXPECT_TRUE(playsLoop(record(1500ms), programEngine().loop(2, 0.0f), 0.5)) << "configuration 2, position 0";

    // A click on the interpolation slider's track, about 70% along, sets a
    // position near 1.4 that the slider snaps to a multiple of 0.001.
    const int x = panel::interpSlider.x + panel::interpSlider.width * 7 / 10;
    session.click(x, panel::interpSlider.centreY());
    SkyhumSession::settle();
    const auto recording = record(1500ms);
    const auto position = theOnly(1200, 1600, [&](int k) {
        return bool(playsLoop(recording, programEngine().loop(2, static_cast<float>(k * 0.001)), 0.5));
    });
    ASSERT_TRUE(position.has_value()) << "the loop is the blend of configuration 2 at no single position";
    EXPECT_NE(*position, 1000);
}

TEST(Sound, BandThatKeepsNoPeakSilencesTheLoopAndEmptiesTheView)
{
    SkyhumSession session;
    session.click(panel::playButton);

    // Drag the band's upper end down onto its lower end: a band of 40 Hz
    // alone lies outside every peak of every model, so the synthesis leaves
    // all loops silent.
    const int x = panel::bandSlider.centreX();
    TestServers::get().desktop.drag(session.panelArea(), x, panel::bandSlider.y + 11, x,
                                    panel::bandSlider.y + panel::bandSlider.height + 10);
    SkyhumSession::settle();
    const auto silent = record(1500ms);
    ASSERT_GT(silent.size(), 2000u);
    for (float sample : silent)
        ASSERT_EQ(sample, 0.0f) << "the loop must be silent, not noise or NaN";
    SkyhumSession::settle(); // the view redraws every 200 ms
    const auto emptyView = session.screenshot().crop(panel::view.x, panel::view.y, panel::view.width,
                                                     panel::view.height);
    EXPECT_EQ(emptyView.count(rig::Rgb::fromHex(0x000000)), static_cast<std::size_t>(panel::view.width * panel::view.height))
        << "an all-zero spectrum draws an empty black view";

    // Back up: the synthesis runs again and the loop and its spectrum return.
    TestServers::get().desktop.drag(session.panelArea(), x, panel::bandSlider.y + panel::bandSlider.height - 12, x,
                                    panel::bandSlider.y - 10);
    SkyhumSession::settle();
    const auto sounding = record(1500ms);
    std::size_t nonZero = 0;
    for (float sample : sounding)
    {
        ASSERT_TRUE(std::isfinite(sample));
        ASSERT_LE(std::fabs(sample), 0.5f);
        nonZero += sample != 0.0f;
    }
    EXPECT_GT(nonZero, sounding.size() / 2);
    SkyhumSession::settle();
    const auto view = session.screenshot().crop(panel::view.x, panel::view.y, panel::view.width, panel::view.height);
    EXPECT_GT(view.count(rig::Rgb::fromHex(0xffffff)), 500u);
}

TEST(Sound, ClosingWhilePlayingStopsTheSoundAndExitsCleanly)
{
    SkyhumSession session;
    rig::Recorder recorder(TestServers::get().sound);
    session.click(panel::playButton);
    std::this_thread::sleep_for(1500ms);

    const auto status = session.close();
    EXPECT_TRUE(status.succeeded()) << status.describe() << "\n" << session.process().stderrText();
    const std::size_t framesAtExit = recorder.frames();
    ASSERT_TRUE(recorder.waitForFrames(framesAtExit + 3000, 5s));
    recorder.stop();

    const auto samples = recorder.samples();
    const auto runs = rig::findLoopRuns(samples, 2, programEngine().loop(1, 0.0f), 0.5);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].exact()) << runs[0].describe();
    // Nothing sounds once the program has gone.
    for (std::size_t i = framesAtExit * 2; i < samples.size(); i++)
        ASSERT_EQ(samples[i], 0.0f) << "sound after exit, frame " << i / 2;
}

TEST(Sound, WithoutAnAudioDeviceTheProgramRunsAndPlaySaysSo)
{
    // No sound server to reach: ALSA's default device then names no card.
    rig::TempDir folder("skyhum-noaudio");
    auto environment = TestServers::get().desktop.environment();
    environment["HOME"] = folder.subfolder("home").string();
    environment["XDG_RUNTIME_DIR"] = folder.subfolder("runtime").string();
    environment["PULSE_SERVER"] = "unix:" + (folder.path() / "no-such-socket").string();
    environment["JACK_NO_START_SERVER"] = "1";

    SkyhumSession session(environment);
    EXPECT_NE(session.process().stderrText().find("skyhum: no audio output device found\n"), std::string::npos)
        << session.process().stderrText();

    const auto before = session.screenshot().crop(panel::statusLabel.x, panel::statusLabel.y,
                                                  panel::statusLabel.width, panel::statusLabel.height);
    session.click(panel::playButton);
    EXPECT_TRUE(session.process().waitForStderr("skyhum: cannot open the audio output: ", 5s))
        << session.process().stderrText();
    SkyhumSession::settle();
    const auto after = session.screenshot().crop(panel::statusLabel.x, panel::statusLabel.y,
                                                 panel::statusLabel.width, panel::statusLabel.height);
    // "no audio output" replaces the longer "ready, push play ->".
    const auto light = [](const rig::Image& image) {
        std::size_t n = 0;
        for (int y = 0; y < image.height(); y++)
            for (int x = 0; x < image.width(); x++)
                n += image.at(x, y).g > 128;
        return n;
    };
    EXPECT_GT(light(before), light(after) + 20);
    EXPECT_GT(light(after), 20u);

    // Still alive, and Play may be tried again.
    session.click(panel::playButton);
    EXPECT_TRUE(session.process().running());
    const auto status = session.close();
    EXPECT_TRUE(status.succeeded()) << status.describe();
}
