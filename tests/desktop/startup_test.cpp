// Start-up as a user sees it: what the program prints, the window it shows
// and what that window looks like.
#include "skyhum_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace
{
const rig::Rgb panelColour = rig::Rgb::fromHex(0x003650);
const rig::Rgb black = rig::Rgb::fromHex(0x000000);
const rig::Rgb white = rig::Rgb::fromHex(0xffffff);

bool brightText(rig::Rgb p)
{
    return p.r > 200 && p.g > 200 && p.b > 200;
}

// A display no X server answers for: no server holds its socket or its lock.
// (The rig's servers choose theirs from the bottom up.)
std::string unusedDisplay()
{
    for (int n = 999;; n--)
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
            !std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
            return ":" + std::to_string(n);
}

std::vector<std::string> programWith(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command{SKYHUM_PROGRAM};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

// Pixels inside `area` (panel coordinates) for which `test` holds.
template <typename Test>
std::size_t countIn(const rig::Image& panel, const Bounds& area, Test test)
{
    std::size_t n = 0;
    for (int y = area.y; y < area.y + area.height; y++)
        for (int x = area.x; x < area.x + area.width; x++)
            if (test(panel.at(x, y)))
                n++;
    return n;
}
} // namespace

TEST(StartUp, PrintsTheChannelLineThenThePeakTableAndExitsCleanlyOnClose)
{
    const auto& engine = programEngine();
    SkyhumSession session;

    // The peak table is printed before the window shows.
    EXPECT_EQ(session.process().stdoutText(), "Outputting on 2 channels\n" + engine.peakTable());

    const auto status = session.close();
    EXPECT_TRUE(status.succeeded()) << status.describe();
    EXPECT_EQ(session.process().stdoutText(), "Outputting on 2 channels\n" + engine.peakTable());
}

TEST(StartUp, WindowShowsThePanelTheSpectrumAndTheWidgetsInPlace)
{
    SkyhumSession session;
    SkyhumSession::settle(); // the view redraws every 200 ms
    const rig::Image shot = session.screenshot();

    // Background where no widget stands.
    for (const auto& [x, y] : {std::pair{600, 250}, {20, 320}, {690, 300}, {520, 100}, {300, 240}})
        EXPECT_EQ(shot.at(x, y), panelColour) << "at " << x << ", " << y;

    // The view: black ground, a white spectrum line, all inside its bounds.
    const std::size_t viewPixels = panel::view.width * panel::view.height;
    const auto blackPixels = countIn(shot, panel::view, [](rig::Rgb p) { return p == black; });
    const auto whitePixels = countIn(shot, panel::view, [](rig::Rgb p) { return p == white; });
    EXPECT_GT(blackPixels, viewPixels / 2);
    EXPECT_GT(whitePixels, 500u);
    EXPECT_EQ(blackPixels + whitePixels, viewPixels) << "the view holds only its line and its ground";
    // The loop of configuration 1 has its strongest partials below 1500 Hz:
    // the right half of the view stays nearly empty.
    const Bounds rightHalf{panel::view.x + 260, panel::view.y, 240, panel::view.height - 2};
    EXPECT_LT(countIn(shot, rightHalf, [](rig::Rgb p) { return p == white; }), 100u);
    // Just outside the view is panel, not picture.
    EXPECT_EQ(shot.at(panel::view.x - 3, 100), panelColour);
    EXPECT_EQ(shot.at(panel::view.x + panel::view.width + 3, 100), panelColour);
    EXPECT_EQ(shot.at(300, panel::view.y - 3), panelColour);

    // Widgets draw over the panel where the layout puts them.
    const auto notPanel = [](rig::Rgb p) { return p != panelColour; };
    for (const Bounds& widget : {panel::playButton, panel::stopButton, panel::masterSlider, panel::interpSlider,
                                 panel::omVSlider, panel::bandSlider, panel::bwSlider})
        EXPECT_GT(countIn(shot, widget, notPanel), static_cast<std::size_t>(widget.width * widget.height / 20))
            << "widget at " << widget.x << ", " << widget.y;
    // Light text in the labels: the status line, "master", the axis numbers.
    EXPECT_GT(countIn(shot, panel::statusLabel, brightText), 30u);
    EXPECT_GT(countIn(shot, panel::masterLabel, brightText), 10u);
    EXPECT_GT(countIn(shot, Bounds{163, 219, 40, 25}, brightText), 10u); // "1000"
    // A strip between the view and the control rows is plain panel.
    EXPECT_EQ(countIn(shot, Bounds{100, 246, 130, 14}, notPanel), 0u);

    if (HasFailure())
        shot.savePpm(::testing::TempDir() + "skyhum-startup.ppm");
}

// Without a display to open the window on, one line says so (and that
// --headless needs none) and the program
// stops before any sound or remote control starts (no channel line), with a
// show's options too. What opens no window prints what it prints with one.
TEST(StartUp, WithoutADisplayOneLineSaysSoAndNothingStarts)
{
    const rig::Environment withDisplay = SkyhumSession::defaultEnvironment();
    rig::Environment unset = withDisplay;
    unset.erase("DISPLAY");
    rig::Environment gone = withDisplay;
    gone["DISPLAY"] = unusedDisplay();
    const struct
    {
        const char* what;
        const rig::Environment& environment;
        std::string line;
    } displays[] = {
        {"DISPLAY unset", unset,
         "skyhum: no display to open the window on: DISPLAY is not set (--headless plays without one)\n"},
        {"a display that is gone", gone,
         "skyhum: cannot open display '" + gone["DISPLAY"] + "' for the window (--headless plays without one)\n"},
    };
    for (const auto& display : displays)
        for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--quiet"},
                                                          {"--play", "--config", "4", "--master", "0.6"}})
        {
            SCOPED_TRACE(std::string(display.what) + ", " + arguments.front());
            const auto result = rig::runCommand(programWith(arguments), display.environment, 30s);
            ASSERT_FALSE(result.timedOut) << "it waited for something";
            EXPECT_TRUE(result.status.exited && result.status.code == 2) << result.status.describe();
            EXPECT_EQ(result.err, display.line);
            EXPECT_EQ(result.out, "");
        }

    // (--list-audio-devices: SoundOutput.ListAudioDevicesNeedsNoDisplay...)
    for (const char* option : {"--help", "--version"})
    {
        SCOPED_TRACE(option);
        const auto withOne = rig::runCommand(programWith({option}), withDisplay, 30s);
        const auto without = rig::runCommand(programWith({option}), unset, 30s);
        ASSERT_TRUE(withOne.succeeded()) << withOne.err;
        EXPECT_TRUE(without.succeeded()) << without.status.describe() << without.err;
        EXPECT_FALSE(without.out.empty());
        EXPECT_EQ(without.out, withOne.out);
        EXPECT_EQ(without.err, withOne.err);
    }
}
