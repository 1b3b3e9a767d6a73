// The program as the rest of the system meets it: quit requests by signal,
// the window's name for window managers, what it prints on standard error,
// and the look its widgets draw with.
#include "skyhum_session.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;

namespace
{
// Waits until the sound server has recorded something other than silence.
bool soundArrives(const rig::Recorder& recorder, rig::Milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do
    {
        const auto samples = recorder.samples();
        if (std::any_of(samples.begin(), samples.end(), [](float s) { return s != 0.0f; }))
            return true;
        std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

// The lines of a text that do not start with `prefix`.
std::vector<std::string> linesWithout(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> strangers;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) != 0)
            strangers.push_back(line);
    return strangers;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}
} // namespace

// A quit request from the system runs the shutdown sequence, as closing the
// window does: the stream is closed and the process exits with status 0.
TEST(System, QuitSignalsWhilePlayingShutDownCleanly)
{
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
    {
        SCOPED_TRACE(strsignal(number));
        SkyhumSession session;
        rig::Recorder recorder(TestServers::get().sound);
        session.click(panel::playButton);
        ASSERT_TRUE(soundArrives(recorder, 10s)) << session.process().stderrText();

        session.process().signal(number);
        const auto status = session.process().waitFor(20s);
        ASSERT_TRUE(status) << "still running after the signal";
        EXPECT_TRUE(status->succeeded()) << status->describe() << "\n" << session.process().stderrText();
        // Nothing sounds once the program has gone.
        const std::size_t framesAtExit = recorder.frames();
        ASSERT_TRUE(recorder.waitForFrames(framesAtExit + 3000, 5s));
        const auto samples = recorder.samples();
        EXPECT_TRUE(std::all_of(samples.begin() + static_cast<std::ptrdiff_t>(framesAtExit * 2), samples.end(),
                                [](float s) { return s == 0.0f; }));
    }
}

// Window managers and their tools (EWMH) know the window by its UTF-8 name.
TEST(System, WindowManagerToolsFindTheWindowByName)
{
    auto& desktop = TestServers::get().desktop;
    SkyhumSession session;
    const std::string property = desktop.tool({"xprop", "-id", rig::hexWindowId(session.window()), "_NET_WM_NAME"});
    EXPECT_EQ(property, "_NET_WM_NAME(UTF8_STRING) = \"Skyhum\"\n");

    // wmctrl finds it by that name and asks it to close.
    desktop.tool({"wmctrl", "-F", "-c", "Skyhum"});
    const auto status = session.process().waitFor(20s);
    ASSERT_TRUE(status) << "wmctrl did not close the window";
    EXPECT_TRUE(status->succeeded()) << status->describe();
}

// Standard error carries only the program's own lines, whether the sound
// server is there or no audio device exists at all (where ALSA and JACK
// have most to say).
TEST(System, StartUpPrintsOnlyItsOwnErrorLines)
{
    rig::TempDir folder("skyhum-quiet");
    auto withoutAudio = TestServers::get().desktop.environment();
    withoutAudio["HOME"] = folder.subfolder("home").string();
    withoutAudio["XDG_RUNTIME_DIR"] = folder.subfolder("runtime").string();
    withoutAudio["PULSE_SERVER"] = "unix:" + (folder.path() / "no-such-socket").string();

    for (const auto& [what, environment] :
         {std::pair{"with the sound server", SkyhumSession::defaultEnvironment()}, {"without audio", withoutAudio}})
    {
        SCOPED_TRACE(what);
        SkyhumSession session(environment);
        session.click(panel::playButton);
        SkyhumSession::settle();
        const auto status = session.close();
        EXPECT_TRUE(status.succeeded()) << status.describe();
        const std::string errors = session.process().stderrText();
        EXPECT_EQ(joined(linesWithout(errors, "skyhum: ")), "") << errors;
    }
}

// The slider with the text box draws in the old-school look: black digits
// in a white box, and arrow buttons (down at the left, up at the right), not
// the framework's "-" and "+" text buttons.
TEST(System, ConfigurationSliderDrawsInTheOldSchoolLook)
{
    SkyhumSession session;
    const rig::Image shot = session.screenshot();
    const Bounds& slider = panel::omVSlider;

    // The 80 x 20 box at the slider's left, two pixels of frame inside.
    std::size_t white = 0, dark = 0, boxPixels = 0;
    for (int y = slider.y + 4; y < slider.y + 20; y++)
        for (int x = slider.x + 2; x < slider.x + 78; x++, boxPixels++)
        {
            const rig::Rgb p = shot.at(x, y);
            white += p == rig::Rgb::fromHex(0xffffff);
            dark += p.r < 80 && p.g < 80 && p.b < 80;
        }
    EXPECT_GT(white, boxPixels * 3 / 4) << "the box is not white";
    EXPECT_GT(dark, 10u) << "no black digit in the box";

    // Each button is a triangle: its drawn width grows towards the arrow's
    // base and shrinks towards its point.
    const int buttonsLeft = slider.x + 80;
    const int buttonWidth = (slider.width - 80) / 2;
    const auto drawnIn = [&](int left, int top, int rows) {
        std::size_t n = 0;
        for (int y = top; y < top + rows; y++)
            for (int x = left + 2; x < left + buttonWidth - 2; x++)
                n += shot.at(x, y).r > 150; // the light face of a button
        return n;
    };
    const int quarter = slider.height / 4;
    const auto upperOf = [&](int left) { return drawnIn(left, slider.y + 2, quarter); };
    const auto lowerOf = [&](int left) { return drawnIn(left, slider.y + slider.height - 2 - quarter, quarter); };
    const int down = buttonsLeft, up = buttonsLeft + buttonWidth;
    EXPECT_GT(upperOf(down), 2 * lowerOf(down) + 10) << "no downward arrow at the left";
    EXPECT_GT(lowerOf(up), 2 * upperOf(up) + 10) << "no upward arrow at the right";

    if (HasFailure())
        shot.savePpm(::testing::TempDir() + "skyhum-slider-look.ppm");
}
