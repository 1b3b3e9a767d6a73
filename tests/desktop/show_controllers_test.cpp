// The controllers people use, against the whole program: a TouchOSC-style
// button that sends 1 on press and 0 on release, controllers that quit
// without unsubscribing, whose places come free, and patches that read the
// next update as the answer to a cue or a bundle. Run in a network namespace
// of its own (the program binds UDP 7770).
#include "osc_controller.h"
#include "playing.h"
#include "skyhum_session.h"

#include <gtest/gtest.h>

#include <lo/lo.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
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
    ASSERT_TRUE(session.process().waitForStdout("/skyhum/play <- f:0.000000 \n", 20s))
        << session.process().stdoutText();
    const auto playing = controller.state();
    ASSERT_TRUE(playing);
    EXPECT_TRUE(playing->playing) << "the release left it playing";
    EXPECT_TRUE(comesToPlay(programEngine().loop(1, 0.0f), gainOf(0.5)));

    // An int, as some controllers send, acts the same.
    controller.send("/skyhum/stop", "i", {"1"});
    controller.send("/skyhum/stop", "i", {"0"});
    ASSERT_TRUE(session.process().waitForStdout("/skyhum/stop <- f:0.000000 \n", 20s))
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

namespace
{
// One bundle of float messages, as bytes for one datagram.
std::string bundleOf(const std::vector<std::pair<const char*, float>>& messages)
{
    lo_bundle bundle = lo_bundle_new(LO_TT_IMMEDIATE);
    for (const auto& [path, value] : messages)
    {
        lo_message message = lo_message_new();
        lo_message_add_float(message, value);
        lo_bundle_add_message(bundle, path, message);
    }
    std::size_t size = 0;
    void* bytes = lo_bundle_serialise(bundle, nullptr, &size);
    const std::string datagram(static_cast<const char*>(bytes), size);
    std::free(bytes);
    lo_bundle_free_recursive(bundle);
    return datagram;
}

bool isState(const OscController::Received& r)
{
    return r.path == "/skyhum/state";
}
} // namespace

// A patch that takes the next update as the answer to what it sent must see
// a cue (one message) or a bundle of three changes whole: the first update
// after each carries all of it, never its first change alone.
TEST(ShowControllers, SubscribersHearACueOrABundleWhole)
{
    SkyhumSession session;
    OscController subscriber;
    subscriber.send("/skyhum/subscribe");
    ASSERT_TRUE(subscriber.waitFor(isState, 20s));
    OscController sender;
    for (int round = 0; round < 10; round++)
    {
        SCOPED_TRACE(round);
        const bool even = round % 2 == 0;
        const float configuration = even ? 2.0f : 4.0f;
        const float position = even ? 0.25f : 1.5f;
        const float master = even ? 0.75f : 0.25f;

        std::size_t from = subscriber.received().size();
        sender.send("/skyhum/cue", "ffff",
                    {std::to_string(configuration), std::to_string(position), std::to_string(master), "0"});
        auto update = subscriber.waitFor(isState, 20s, from);
        ASSERT_TRUE(update) << "no update after a cue";
        EXPECT_EQ(update->state.config, configuration);
        EXPECT_EQ(update->state.position, position);
        EXPECT_EQ(update->state.master, master);

        from = subscriber.received().size();
        sender.sendRaw(bundleOf(
            {{"/skyhum/config", 6.0f - configuration}, {"/skyhum/position", 2.0f - position}, {"/skyhum/master", 1.0f - master}}));
        update = subscriber.waitFor(isState, 20s, from);
        ASSERT_TRUE(update) << "no update after a bundle";
        EXPECT_EQ(update->state.config, 6.0f - configuration);
        EXPECT_EQ(update->state.position, 2.0f - position);
        EXPECT_EQ(update->state.master, 1.0f - master);
    }
    EXPECT_TRUE(session.close().succeeded());
}

// Each kind of refused message is answered with its reason at the sender and
// at a subscriber listening on the port it subscribed with.
TEST(ShowControllers, RefusedMessagesAreAnsweredAtTheSenderAndTheSubscribers)
{
    SkyhumSession session;
    OscController subscriber;
    subscriber.send("/skyhum/subscribe");
    ASSERT_TRUE(subscriber.waitFor(isState, 20s));
    OscController sender;
    struct Case
    {
        std::string path;
        std::string types;
        std::vector<std::string> arguments;
        std::string reply;
    };
    const Case cases[] = {
        {"/skyhum/masterr", "f", {"0.5"}, "/skyhum/masterr: no such address"},
        {"/skyhum/master", "s", {"loud"}, "/skyhum/master: takes f, got s"},
        {"/skyhum/cue", "ffff", {"1", "0", "0.5", "2"},
         "/skyhum/cue: its play flag 2 is neither 1 (play) nor 0 (leave as is)"},
        {"/skyhum/data", "s", {""}, "/skyhum/data: no data folder given"},
        {"/skyhum/data", "s", {"shows/tonight"},
         "/skyhum/data: shows/tonight: a relative path: send an absolute one, or a shipped set's name"},
        {"/skyhum/universe", "s", {"h=0.9"}, "/skyhum/universe: h = 0.9 is outside the box: 0.55 to 0.85"},
        {"/skyhum/play", "f", {"nan"}, "/skyhum/play: the value is not a number"},
        {"/skyhum/stop", "f", {"nan"}, "/skyhum/stop: the value is not a number"},
    };
    const auto isError = [](const OscController::Received& r) { return r.path == "/skyhum/error"; };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        const std::size_t senderFrom = sender.received().size();
        const std::size_t subscriberFrom = subscriber.received().size();
        sender.send(c.path, c.types, c.arguments);
        const auto atSender = sender.waitFor(isError, 20s, senderFrom);
        ASSERT_TRUE(atSender) << session.process().stderrText();
        EXPECT_EQ(atSender->text, c.reply);
        const auto atSubscriber = subscriber.waitFor(isError, 20s, subscriberFrom);
        ASSERT_TRUE(atSubscriber);
        EXPECT_EQ(atSubscriber->text, c.reply);
    }
    EXPECT_TRUE(session.close().succeeded());
}
