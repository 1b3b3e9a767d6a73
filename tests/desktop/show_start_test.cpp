// A show starts in a known state and runs from its cue list: the command
// line sets the sliders and starts the sound with no other input, a quiet
// log holds the trace lines alone, and one /skyhum/cue message does what
// four messages did. Run in a network namespace of its own (UDP 7770).
#include "osc_controller.h"
#include "playing.h"
#include "skyhum_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using skyhum::core::ShowState;

namespace
{
constexpr std::size_t oneSecond = 5996;

bool near(float a, float b)
{
    return std::fabs(a - b) <= 1e-6f * std::max(1.0f, std::fabs(b));
}
} // namespace

// What `--config 3 --master 0.8 --play` plays, with no click and no
// message, is what skyhum-render writes for configuration 3 at gain 0.8.
TEST(ShowStart, OptionsSetTheSlidersAndPlayTheLoopThatSkyhumRenderWrites)
{
    OscController controller;
    {
        SkyhumSession session({"--config", "3", "--master", "0.8", "--play"});
        const auto state = controller.waitForState([](const ShowState& s) { return s.playing; }, 20s);
        ASSERT_TRUE(state && state->playing) << "playing without a click";
        EXPECT_EQ(valuesOf(*state), (Values{0.8f, 3, 0, 0.7f, 40, 2999}));

        const auto recording = recordFrames(2 * oneSecond);
        EXPECT_TRUE(playsLoop(recording, renderedLoop({"--config", "3", "--gain", "0.8"}), 1.0));
        EXPECT_TRUE(playsLoop(recording, programEngine().loop(3, 0.0f), gainOf(0.8)));
    }

    // Position, band and peak width reach their sliders as well, limited
    // and snapped as a hand's moves are.
    SkyhumSession session({"--position", "1.23456", "--band", "100:2000", "--peak-width", "0.25", "--master", "0"});
    const auto moved = controller.waitForState(
        [](const ShowState& s) { return near(s.position, 1.235f) && s.bandLow == 100.0f; }, 20s);
    ASSERT_TRUE(moved);
    EXPECT_EQ(valuesOf(*moved), (Values{0.0f, 1, 1.235f, 0.25f, 100, 2000}));
    EXPECT_FALSE(moved->playing) << "without --play it waits for Play";
}

// A show controller that asks at once, from before the program listens, is
// told the launch's state in its very first reply, playing, at every
// restart: the remote control answers nothing before the options are in.
TEST(ShowStart, TheFirstStateReplyCarriesTheLaunchOptions)
{
    const std::vector<std::string> command{SKYHUM_PROGRAM, "--config", "4", "--position", "1", "--master", "0.6",
                                           "--play", "--quiet"};
    const auto isState = [](const OscController::Received& r) { return r.path == skyhum::osc::stateAddress; };
    for (int restart = 1; restart <= 20; restart++)
    {
        SCOPED_TRACE("restart " + std::to_string(restart));
        OscController controller;
        rig::Process program(command, SkyhumSession::defaultEnvironment());
        std::optional<OscController::Received> first;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!first && program.running() && std::chrono::steady_clock::now() < deadline)
        {
            controller.send(skyhum::osc::stateAddress);
            first = controller.waitFor(isState, 2ms);
        }
        ASSERT_TRUE(first) << "no reply; stderr:\n" << program.stderrText();
        EXPECT_EQ(valuesOf(first->state), (Values{0.6f, 4, 1, 0.7f, 40, 2999}));
        EXPECT_TRUE(first->state.playing);
        const auto status = program.stop(20s);
        EXPECT_TRUE(status.succeeded()) << status.describe();
    }
}

// Two bad values in a row, a beginning of an option's name, or a choice of
// model beside one universe: one line naming the first fault, status 2, and
// no window, no audio, no peak table.
TEST(ShowStart, ABadValueIsRefusedWithOneLineBeforeAnyWindow)
{
    const struct
    {
        std::vector<std::string> arguments;
        std::string line;
    } cases[] = {
        {{"--config", "6"}, "skyhum: --config must be a whole number from 1 to 5 (got '6')\n"},
        {{"--master", "1.5", "--config", "0"}, "skyhum: --master must be a number from 0 to 1 (got '1.5')\n"},
        {{"--band", "2000:100"},
         "skyhum: --band must be LO:HI, whole numbers with 40 <= LO <= HI <= 2999 (got '2000:100')\n"},
        {{"--list"}, "skyhum: unknown option '--list' (options go by their full names; see --help)\n"},
        {{"--universe", "omega_b=0.022", "--config", "3"},
         "skyhum: --config cannot go with a --universe that is one point: it has no configurations or variants "
         "(give x=NAME:FROM:TO for a set)\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments.front());
        std::vector<std::string> command{SKYHUM_PROGRAM};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        const auto result = rig::runCommand(command, SkyhumSession::defaultEnvironment(), 30s);
        EXPECT_FALSE(result.timedOut) << "a window opened";
        EXPECT_TRUE(result.status.exited && result.status.code == 2) << result.status.describe();
        EXPECT_EQ(result.err, c.line + "Try 'skyhum --help'.\n");
        EXPECT_EQ(result.out, "");
    }
}

// A show's log: the trace lines, and neither the channel line nor the peak
// table, each trace line without an empty line after it.
TEST(ShowStart, QuietLeavesThePeakTableOutOfTheLog)
{
    SkyhumSession session({"--quiet"});
    OscController controller;
    controller.send("/skyhum/master", "f", {"0.25"});
    const std::string trace = "/skyhum/master <- f:0.250000 \n";
    ASSERT_TRUE(session.process().waitForStdout(trace, 20s)) << session.process().stdoutText();
    EXPECT_EQ(withoutStateTraces(session.process().stdoutText()), trace);
    EXPECT_EQ(session.process().stdoutText().find("peak number"), std::string::npos);
}

// One message per cue: configuration, position and master, then Play with
// flag 1; flag 0 leaves playing or stopped as it was. The sound is the
// cued model's blend at the cued volume.
TEST(ShowStart, ACueSetsTheModelAndTheVolumeAndPlaysWhenItsFlagSays)
{
    SkyhumSession session;
    OscController controller;

    const struct
    {
        const char* types;
        std::vector<std::string> args;
        bool stopFirst;
        Values after;
        bool playing;
    } cues[] = {
        {"ifff", {"4", "1", "0.8", "1"}, false, {0.8f, 4, 1, 0.7f, 40, 2999}, true},
        {"ffff", {"2", "0.5", "0.3", "0"}, false, {0.3f, 2, 0.5f, 0.7f, 40, 2999}, true},
        {"ffff", {"5", "2", "0.6", "0"}, true, {0.6f, 5, 2, 0.7f, 40, 2999}, false},
    };
    for (const auto& cue : cues)
    {
        SCOPED_TRACE(cue.args.front() + " " + cue.args[1] + " " + cue.args[2] + " " + cue.args[3]);
        if (cue.stopFirst)
            controller.send("/skyhum/stop");
        controller.send("/skyhum/cue", cue.types, cue.args);
        const auto state = controller.waitForState(
            [&](const ShowState& s) { return valuesOf(s) == cue.after && s.playing == cue.playing; }, 20s);
        ASSERT_TRUE(state);
        EXPECT_EQ(valuesOf(*state), cue.after);
        EXPECT_EQ(state->playing, cue.playing);
        if (cue.playing)
        {
            EXPECT_TRUE(comesToPlay(programEngine().loop(static_cast<int>(cue.after.config), cue.after.position),
                                    gainOf(cue.after.master)));
        }
    }
    EXPECT_NE(session.process().stdoutText().find("/skyhum/cue <- f:4.000000 f:1.000000 f:0.800000 f:1.000000 \n"),
              std::string::npos);
}
