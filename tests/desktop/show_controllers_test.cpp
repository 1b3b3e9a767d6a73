// The controllers people use, against the whole program: a TouchOSC-style
// button that sends 1 on press and 0 on release, and controllers that quit
// without unsubscribing, whose places come free. Run in a network namespace
// of its own (the program binds UDP 7770).
#include "osc_controller.h"
#include "playing.h"
#include "skyhum_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace std::chrono_literals;
using skyhum::core::ShowState;

// Press acts, release only leaves its trace line: the sound plays from the
// press of Play until the press of Stop, through both releases.
TEST(ShowControllers, AButtonsPressActsAndItsReleaseOnlyTraces)
{
    SkyhumSession session;
    OscController controller;

    controller.send("/skyhum/play", "f", {"1"});
    controller.send("/skyhum/play", "f", {"0"});
    ASSERT_TRUE(session.process().waitForStdout("/skyhum/play <- f:0.000000 \n\n", 20s))
        << session.process().stdoutText();
    const auto playing = controller.state();
    ASSERT_TRUE(playing);
    EXPECT_TRUE(playing->playing) << "the release left it playing";
    EXPECT_TRUE(comesToPlay(programEngine().loop(1, 0.0f), gainOf(0.5)));

    // An int, as some controllers send, acts the same.
    controller.send("/skyhum/stop", "i", {"1"});
    controller.send("/skyhum/stop", "i", {"0"});
    ASSERT_TRUE(session.process().waitForStdout("/skyhum/stop <- f:0.000000 \n\n", 20s))
        << session.process().stdoutText();
    const auto stopped = controller.state();
    ASSERT_TRUE(stopped);
    EXPECT_FALSE(stopped->playing);
    EXPECT_EQ(session.process().stderrText(), "") << "a button's value is nothing to warn about";
}

// Eight controllers subscribe and quit without a word; after one change the
// network has told the program, and a ninth finds a place.
TEST(ShowControllers, SubscribersThatQuitFreeTheirPlaces)
{
    SkyhumSession session;
    {
        std::vector<std::unique_ptr<OscController>> quitting;
        for (int n = 0; n < 8; n++)
        {
            quitting.push_back(std::make_unique<OscController>());
            quitting.back()->send("/skyhum/subscribe");
            ASSERT_TRUE(quitting.back()->waitFor([](const auto& r) { return r.path == "/skyhum/state"; }, 20s))
                << "subscriber " << n;
        }
    } // their sockets close here

    OscController ninth;
    ninth.send("/skyhum/master", "f", {"0.4"});
    ASSERT_TRUE(ninth.waitForState([](const ShowState& s) { return s.master == 0.4f; }, 20s));
    // The program learns of the closed ports as it sends them the change;
    // the ninth may have to ask again while those reports arrive.
    std::optional<OscController::Received> answer;
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < until)
    {
        const std::size_t from = ninth.received().size();
        ninth.send("/skyhum/subscribe");
        answer = ninth.waitFor([](const auto& r) { return r.path != "/skyhum/state" || r.state.master == 0.4f; },
                               5s, from);
        if (answer && answer->path == "/skyhum/state")
            break;
    }
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->path, "/skyhum/state") << answer->text;
}
