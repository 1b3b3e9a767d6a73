// The server with the controllers people use, over real sockets: buttons
// that send 1 on press and 0 on release, subscribers that quit without
// unsubscribing, and bundles whose messages must act in order.
#include "live_server.h"
#include "osc/state_publisher.h"
#include "state_receiver.h"

#include <gtest/gtest.h>

#include <lo/lo.h>

#include <chrono>
#include <cmath>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace skyhum::osc;
using namespace skyhum::osc_test;
using namespace std::chrono_literals;

namespace
{
// The server's address, as a controller holds it.
struct ServerAddress
{
    explicit ServerAddress(int port) : address(lo_address_new("127.0.0.1", std::to_string(port).c_str())) {}
    ~ServerAddress() { lo_address_free(address); }
    ServerAddress(const ServerAddress&) = delete;
    ServerAddress& operator=(const ServerAddress&) = delete;
    lo_address address;
};

// Subscribes from `controller`'s own socket, and waits for the answer: true
// for the state, false for /skyhum/error or nothing.
bool subscribe(const ServerAddress& server, StateReceiver& controller)
{
    const std::size_t states = controller.replies().size();
    const std::size_t heard = states + controller.errors().size();
    if (lo_send_from(server.address, controller.server(), LO_TT_IMMEDIATE, "/skyhum/subscribe", "") < 0)
        return false;
    return controller.receiveAny(heard + 1, 10s) && controller.replies().size() > states;
}

// Every place taken: `subscribers` gets one controller for each, each
// subscribed `times` times (again as after a reconnect).
::testing::AssertionResult takeEveryPlace(const ServerAddress& server,
                                          std::vector<std::unique_ptr<StateReceiver>>& subscribers, int times = 1)
{
    for (std::size_t n = 0; n < StatePublisher::maxSubscribers; n++)
    {
        subscribers.push_back(std::make_unique<StateReceiver>());
        for (int again = 0; again < times; again++)
            if (!subscribe(server, *subscribers.back()))
                return ::testing::AssertionFailure() << "subscriber " << n << " time " << again;
    }
    return ::testing::AssertionSuccess();
}
} // namespace

// TouchOSC and Open Stage Control send a button's value: non-zero on press,
// 0 on release. The press plays or stops; the release is traced and does
// nothing, so letting go of Play does not stop the show; NaN does nothing.
TEST(Controllers, AButtonsPressActsAndItsReleaseIsOnlyTraced)
{
    LiveServer live;
    ASSERT_TRUE(live.server.listening());
    const ServerAddress server(live.server.port());
    StateReceiver replies;

    const struct
    {
        const char* path;
        char type; // 'f', 'i' or 0 for none
        float value;
        const char* trace;
        std::vector<std::string> calls;
    } cases[] = {
        {"/skyhum/play", 'f', 1.0f, "/skyhum/play <- f:1.000000 \n", {"play"}},
        {"/skyhum/play", 'f', 0.0f, "/skyhum/play <- f:0.000000 \n", {}},
        {"/skyhum/stop", 'i', 1.0f, "/skyhum/stop <- f:1.000000 \n", {"stop"}},
        {"/skyhum/stop", 'i', 0.0f, "/skyhum/stop <- f:0.000000 \n", {}},
        // A value that is not a number is refused, stopped or playing.
        {"/skyhum/play", 'f', std::nanf(""), "/skyhum/play <- f:nan \n", {}},
        {"/skyhum/play", 'i', 127.0f, "/skyhum/play <- f:127.000000 \n", {"play"}},
        {"/skyhum/stop", 'f', std::nanf(""), "/skyhum/stop <- f:nan \n", {}},
        {"/skyhum/play", 'f', -0.0f, "/skyhum/play <- f:-0.000000 \n", {}},
        {"/skyhum/stop", 'f', 0.5f, "/skyhum/stop <- f:0.500000 \n", {"stop"}},
        {"/skyhum/stop", 'f', 0.0f, "/skyhum/stop <- f:0.000000 \n", {}},
        // The forms without an argument stay as they were.
        {"/skyhum/play", 0, 0.0f, "/skyhum/play <- \n", {"play"}},
        {"/skyhum/stop", 0, 0.0f, "/skyhum/stop <- \n", {"stop"}},
    };
    bool playing = false;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.path) + " " + (c.type != 0 ? std::string(1, c.type) : "") + " " +
                     std::to_string(c.value));
        const std::size_t callsBefore = live.panel.calls().size();
        ::testing::internal::CaptureStdout();
        int sent = -1;
        if (c.type == 'f')
            sent = lo_send(server.address, c.path, "f", c.value);
        else if (c.type == 'i')
            sent = lo_send(server.address, c.path, "i", static_cast<int>(c.value));
        else
            sent = lo_send(server.address, c.path, "");
        ASSERT_GE(sent, 0);
        // The reply to a request sent after it shows the message was handled.
        ASSERT_GE(lo_send(server.address, "/skyhum/state", "i", replies.port()), 0);
        const bool replied = replies.receive(replies.replies().size() + 1, 10s);
        const std::string out = ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(replied);
        const std::string stateTrace = "/skyhum/state <- i:" + std::to_string(replies.port()) + " \n";
        EXPECT_EQ(out, c.trace + stateTrace);

        const auto calls = live.panel.calls();
        EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(callsBefore), calls.end()),
                  c.calls);
        if (!c.calls.empty())
            playing = c.calls.front() == "play";
        EXPECT_EQ(replies.replies().back().state.playing, playing);
    }
}

// A controller that subscribed and quit leaves a closed port behind; a send
// to it does not fail, but the network says the port is unreachable, and
// that frees its place. Subscribing again from the same port takes no
// second place.
TEST(Controllers, SubscribersThatQuitFreeTheirPlaces)
{
    LiveServer live;
    ASSERT_TRUE(live.server.listening());
    const ServerAddress server(live.server.port());

    std::vector<std::unique_ptr<StateReceiver>> quitting;
    // Twice: a controller that subscribes again after a reconnect.
    ASSERT_TRUE(takeEveryPlace(server, quitting, 2));
    StateReceiver ninth;
    ASSERT_FALSE(subscribe(server, ninth)) << "a ninth place while eight are taken";
    ASSERT_EQ(ninth.errors().size(), 1u);

    // Reports are read, not printed: stdout holds trace lines only.
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    quitting.clear(); // their sockets close
    // One change: its update goes to the eight closed ports.
    ASSERT_GE(lo_send(server.address, "/skyhum/master", "f", 0.3f), 0);
    // The reports come back over the network, so the ninth may have to try
    // more than once; it must get in.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    bool subscribed = false;
    while (!subscribed && std::chrono::steady_clock::now() < deadline)
        subscribed = subscribe(server, ninth);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(subscribed);
    EXPECT_FLOAT_EQ(ninth.replies().back().state.master, 0.3f);
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.empty() || line == "/skyhum/master <- f:0.300000 " || line == "/skyhum/subscribe <- ")
            << line;

    // The seven other places come free too, each once the network has
    // reported its port; on a busy machine some reports come after the
    // ninth got in, so each may try more than once, as the ninth did.
    std::vector<std::unique_ptr<StateReceiver>> others;
    for (std::size_t n = 1; n < StatePublisher::maxSubscribers; n++)
    {
        others.push_back(std::make_unique<StateReceiver>());
        const auto until = std::chrono::steady_clock::now() + 10s;
        bool in = false;
        while (!in && std::chrono::steady_clock::now() < until)
            in = subscribe(server, *others.back());
        EXPECT_TRUE(in) << "subscriber " << n;
    }
}

// One of eight subscribers quits without a word and a value changes; a
// newcomer that subscribes right after the change, or once the others have
// its update, gets the place at its first try, with no second change
// needed. Each round quits another, the first or the last to have
// subscribed.
TEST(Controllers, AQuittingSubscribersPlaceIsFreeAfterTheNextChange)
{
    LiveServer live;
    ASSERT_TRUE(live.server.listening());
    const ServerAddress server(live.server.port());
    std::vector<std::unique_ptr<StateReceiver>> subscribers;
    ASSERT_TRUE(takeEveryPlace(server, subscribers));
    for (int round = 0; round < 4; round++)
    {
        SCOPED_TRACE(round);
        const std::size_t quitting = round % 2 == 0 ? 0 : subscribers.size() - 1;
        subscribers.erase(subscribers.begin() + static_cast<std::ptrdiff_t>(quitting));
        const float master = 0.1f * static_cast<float>(round + 1);
        ASSERT_GE(lo_send(server.address, "/skyhum/master", "f", master), 0);
        if (round >= 2)
            for (std::size_t n = 0; n < subscribers.size(); n++)
            {
                StateReceiver& subscriber = *subscribers[n];
                const auto until = std::chrono::steady_clock::now() + 10s;
                while ((subscriber.replies().empty() || subscriber.replies().back().state.master != master) &&
                       std::chrono::steady_clock::now() < until)
                    subscriber.receive(subscriber.replies().size() + 1, 100ms);
                ASSERT_EQ(subscriber.replies().back().state.master, master) << "subscriber " << n;
            }
        subscribers.push_back(std::make_unique<StateReceiver>());
        ASSERT_TRUE(subscribe(server, *subscribers.back()))
            << (subscribers.back()->errors().empty() ? "" : subscribers.back()->errors().back());
    }
}

// Messages in a bundle act in order, so a state request in a bundle answers
// with the state at its place in it.
TEST(Controllers, AStateRequestInABundleAnswersWithTheStateAtItsPlace)
{
    LiveServer live;
    ASSERT_TRUE(live.server.listening());
    const ServerAddress server(live.server.port());
    StateReceiver replies;

    const std::vector<float> configurations{4.0f, 1.0f, 5.0f, 2.0f};
    lo_bundle bundle = lo_bundle_new(LO_TT_IMMEDIATE);
    for (const float configuration : configurations)
    {
        lo_message set = lo_message_new();
        lo_message_add_float(set, configuration);
        lo_bundle_add_message(bundle, "/skyhum/config", set);
        lo_message ask = lo_message_new();
        lo_message_add_int32(ask, replies.port());
        lo_bundle_add_message(bundle, "/skyhum/state", ask);
    }
    const int sent = lo_send_bundle(server.address, bundle);
    lo_bundle_free_recursive(bundle);
    ASSERT_GE(sent, 0);

    ASSERT_TRUE(replies.receive(configurations.size(), 10s));
    ASSERT_EQ(replies.replies().size(), configurations.size());
    for (std::size_t i = 0; i < configurations.size(); i++)
        EXPECT_EQ(replies.replies()[i].state.config, configurations[i]) << "reply " << i;
}

namespace
{
// A message built from its type string and one text per argument.
lo_message messageOf(const std::string& types, const std::vector<std::string>& arguments)
{
    lo_message message = lo_message_new();
    for (std::size_t i = 0; i < types.size(); i++)
    {
        const std::string& argument = arguments.at(i);
        if (types[i] == 'f')
            lo_message_add_float(message, std::stof(argument));
        else if (types[i] == 'i')
            lo_message_add_int32(message, std::stoi(argument));
        else
            lo_message_add_string(message, argument.c_str());
    }
    return message;
}

// Receives until one more state than `before` is held; that state.
std::optional<ShowState> nextUpdate(StateReceiver& subscriber, std::size_t before)
{
    if (!subscriber.receive(before + 1, 10s))
        return std::nullopt;
    return subscriber.replies()[before].state;
}
} // namespace

// Pure Data and SuperCollider patches take the next update as the answer to
// what they sent: a cue (one message) or a bundle of changes must reach them
// whole, in one update, never its first change alone.
TEST(Controllers, SubscribersHearOnlyWholeChanges)
{
    // Each change takes the delivery thread a while, as the program's engine
    // work does, so that an update sent after the first change would leave
    // before the others are made.
    LiveServer live(5ms);
    ASSERT_TRUE(live.server.listening());
    const ServerAddress server(live.server.port());
    StateReceiver subscriber;
    ASSERT_TRUE(subscribe(server, subscriber));

    for (int round = 0; round < 10; round++)
    {
        SCOPED_TRACE(round);
        const float configuration = round % 2 == 0 ? 2.0f : 4.0f;
        const float position = round % 2 == 0 ? 0.25f : 1.5f;
        const float master = round % 2 == 0 ? 0.75f : 0.25f;

        std::size_t before = subscriber.replies().size();
        ASSERT_GE(lo_send(server.address, "/skyhum/cue", "ffff", configuration, position, master, 0.0f), 0);
        auto update = nextUpdate(subscriber, before);
        ASSERT_TRUE(update) << "no update after a cue";
        EXPECT_EQ(update->config, configuration);
        EXPECT_EQ(update->position, position);
        EXPECT_EQ(update->master, master);

        lo_bundle bundle = lo_bundle_new(LO_TT_IMMEDIATE);
        lo_bundle_add_message(bundle, "/skyhum/config", messageOf("f", {std::to_string(6.0f - configuration)}));
        lo_bundle_add_message(bundle, "/skyhum/position", messageOf("f", {std::to_string(2.0f - position)}));
        lo_bundle_add_message(bundle, "/skyhum/master", messageOf("f", {std::to_string(1.0f - master)}));
        before = subscriber.replies().size();
        const int sent = lo_send_bundle(server.address, bundle);
        lo_bundle_free_recursive(bundle);
        ASSERT_GE(sent, 0);
        update = nextUpdate(subscriber, before);
        ASSERT_TRUE(update) << "no update after a bundle";
        EXPECT_EQ(update->config, 6.0f - configuration);
        EXPECT_EQ(update->position, 2.0f - position);
        EXPECT_EQ(update->master, 1.0f - master);
    }
}

struct Refused
{
    std::string path;
    std::string types;
    std::vector<std::string> arguments;
    std::string reply;
};

// A message under /skyhum/ that is not taken says why, to its sender and to
// a controller listening on the port it subscribed with; nothing changes.
TEST(Controllers, EveryRefusedMessageIsAnsweredToTheSenderAndTheSubscribers)
{
    LiveServer live;
    ASSERT_TRUE(live.server.listening());
    const ServerAddress server(live.server.port());
    StateReceiver subscriber;
    ASSERT_TRUE(subscribe(server, subscriber));
    StateReceiver sender;

    const Refused cases[] = {
        {"/skyhum/cue", "iff", {"2", "0.5", "0.5"}, "/skyhum/cue: takes ffff, got iff"},
        {"/skyhum/master", "s", {"loud"}, "/skyhum/master: takes f, got s"},
        {"/skyhum/master", "", {}, "/skyhum/master: takes f, got no arguments"},
        {"/skyhum/masterr", "f", {"0.5"}, "/skyhum/masterr: no such address"},
        {"/skyhum/state", "s", {"9102"}, "/skyhum/state: takes no arguments or i, got s"},
        {"/skyhum/cue", "ffff", {"1", "0", "0.5", "2"},
         "/skyhum/cue: its play flag 2 is neither 1 (play) nor 0 (leave as is)"},
        {"/skyhum/band", "ff", {"1200", "100"}, "/skyhum/band: its low value 1200 is above its high value 100"},
        {"/skyhum/state", "i", {"70000"}, "/skyhum/state: 70000 is not a UDP port"},
    };
    for (const Refused& c : cases)
    {
        SCOPED_TRACE(c.reply);
        const std::size_t senderHeard = sender.errors().size();
        const std::size_t subscriberHeard = subscriber.errors().size();
        lo_message message = messageOf(c.types, c.arguments);
        const int sent = lo_send_message_from(server.address, sender.server(), c.path.c_str(), message);
        lo_message_free(message);
        ASSERT_GE(sent, 0);
        ASSERT_TRUE(sender.receiveErrors(senderHeard + 1, 10s));
        EXPECT_EQ(sender.errors().back(), c.reply);
        ASSERT_TRUE(subscriber.receiveErrors(subscriberHeard + 1, 10s));
        EXPECT_EQ(subscriber.errors().back(), c.reply);
    }
    EXPECT_TRUE(live.panel.calls().empty()) << "a refused message changes nothing";

    // Other programs' addresses on a shared port are theirs to answer.
    ASSERT_GE(lo_send_from(server.address, sender.server(), LO_TT_IMMEDIATE, "/other/thing", "f", 1.0f), 0);
    ASSERT_GE(lo_send_from(server.address, sender.server(), LO_TT_IMMEDIATE, "/skyhum/state", ""), 0);
    ASSERT_TRUE(sender.receive(sender.replies().size() + 1, 10s));
    EXPECT_EQ(sender.errors().size(), std::size(cases));
}
