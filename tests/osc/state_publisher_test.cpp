// The publisher: replies, at most eight subscribers, updates throttled to 30
// a second that end at the latest state, and subscribers dropped when a
// send to them fails; and real replies leaving from the server's own port.
#include "osc/state_publisher.h"
#include "osc/lo_arguments.h"
#include "state_receiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace skyhum::osc;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace
{
// What the publisher sent, as a controller would see it.
struct Sent
{
    Peer to;
    std::string path;
    std::string types;
    float master = 0.0f;
    std::string text; // the last argument, when it is a string
    Clock::time_point at;
};

// Records every send; sends to peers marked as failing fail.
class Log
{
public:
    bool send(const Peer& to, const char* path, lo_message message)
    {
        Sent sent{to, path, lo_message_get_types(message), 0.0f, {}, Clock::now()};
        lo_arg** argv = lo_message_get_argv(message);
        if (sent.types == stateTypes)
        {
            sent.master = floatAt(argv, 1);
            sent.text = reinterpret_cast<const char*>(argv[7]);
        }
        else if (sent.types == "s")
            sent.text = reinterpret_cast<const char*>(argv[0]);
        const std::lock_guard<std::mutex> lock(mutex_);
        const bool fails = std::find(failing_.begin(), failing_.end(), to) != failing_.end();
        if (std::find(quit_.begin(), quit_.end(), to) != quit_.end())
            reports_.push_back(to);
        else if (!fails)
            sent_.push_back(sent);
        changed_.notify_all();
        return !fails;
    }

    void fail(const Peer& peer)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        failing_.push_back(peer);
    }

    // A peer that quit: a send to it succeeds, and the network reports it.
    void quit(const Peer& peer)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        quit_.push_back(peer);
    }

    std::vector<Peer> takeReports()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return std::move(reports_);
    }

    // Waits until `count` messages have been sent; returns them all.
    std::vector<Sent> waitFor(std::size_t count, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, timeout, [&] { return sent_.size() >= count; });
        return sent_;
    }

    // Waits until a message to `peer` satisfies `done`.
    template <typename Predicate>
    bool waitUntil(Predicate done, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout,
                                 [&] { return std::any_of(sent_.begin(), sent_.end(), done); });
    }

    std::vector<Sent> sent()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return sent_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Sent> sent_;
    std::vector<Peer> failing_;
    std::vector<Peer> quit_;
    std::vector<Peer> reports_;
};

class LogOutput : public OscOutput
{
public:
    explicit LogOutput(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    bool send(const Peer& to, const char* path, lo_message message) override { return log_->send(to, path, message); }
    std::vector<Peer> takeUnreachable() override { return log_->takeReports(); }

private:
    std::shared_ptr<Log> log_;
};

Peer peer(int n)
{
    return {"10.0.0." + std::to_string(n), std::to_string(9000 + n)};
}

ShowState stateWithMaster(float master)
{
    ShowState state;
    state.master = master;
    state.config = 1.0f;
    state.dataSet = "CMB_Data";
    return state;
}

// Waits until the publisher holds exactly `expected` (dropping follows the
// send that failed).
::testing::AssertionResult holdsSubscribers(const StatePublisher& publisher, const std::vector<Peer>& expected)
{
    const auto deadline = Clock::now() + 10s;
    std::vector<Peer> held;
    while ((held = publisher.subscribers()) != expected && Clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    if (held == expected)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "subscribers:";
    for (const Peer& p : held)
        failure << " " << p.host << ":" << p.port;
    return failure;
}

struct Fixture
{
    std::shared_ptr<Log> log = std::make_shared<Log>();
    StatePublisher publisher{std::make_unique<LogOutput>(log)};
};
} // namespace

TEST(StatePublisher, ARequestIsAnsweredWithTheStateItCameWith)
{
    Fixture f;
    f.publisher.reply(peer(1), stateWithMaster(0.25f));
    const auto sent = f.log->waitFor(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].to, peer(1));
    EXPECT_EQ(sent[0].path, "/skyhum/state");
    EXPECT_EQ(sent[0].types, "iffffffs");
    EXPECT_EQ(sent[0].master, 0.25f);
    EXPECT_EQ(sent[0].text, "CMB_Data");
    EXPECT_TRUE(f.publisher.subscribers().empty()); // a request is no subscription
}

TEST(StatePublisher, AtMostEightSubscribersAndTheNinthIsTold)
{
    Fixture f;
    for (int n = 0; n < 8; n++)
        f.publisher.subscribe(peer(n), stateWithMaster(0.5f));
    f.publisher.subscribe(peer(0), stateWithMaster(0.5f)); // once is enough
    f.publisher.subscribe(peer(8), stateWithMaster(0.6f));
    // An update to each of the eight, so that one that has gone is
    // reported, then, as none has, the refusal.
    auto sent = f.log->waitFor(18);
    ASSERT_EQ(sent.size(), 18u);
    for (int n = 0; n < 9; n++)
    {
        EXPECT_EQ(sent[static_cast<std::size_t>(n)].path, "/skyhum/state") << n;
        EXPECT_EQ(sent[static_cast<std::size_t>(n)].to, peer(n == 8 ? 0 : n));
    }
    for (int n = 0; n < 8; n++)
    {
        const Sent& update = sent[static_cast<std::size_t>(9 + n)];
        EXPECT_EQ(update.path, "/skyhum/state") << n;
        EXPECT_EQ(update.to, peer(n));
        EXPECT_FLOAT_EQ(update.master, 0.6f) << "the state the refused request came with";
    }
    EXPECT_EQ(sent[17].to, peer(8));
    EXPECT_EQ(sent[17].path, "/skyhum/error");
    EXPECT_EQ(sent[17].text, "/skyhum/subscribe: too many subscribers: at most 8");
    EXPECT_EQ(f.publisher.subscribers().size(), 8u);

    // Leaving frees a place.
    f.publisher.unsubscribe(peer(3));
    f.publisher.subscribe(peer(8), stateWithMaster(0.5f));
    sent = f.log->waitFor(19);
    ASSERT_EQ(sent.size(), 19u);
    EXPECT_EQ(sent[18].path, "/skyhum/state");
    EXPECT_EQ(sent[18].to, peer(8));
    const auto subscribers = f.publisher.subscribers();
    EXPECT_EQ(subscribers.size(), 8u);
    EXPECT_NE(std::find(subscribers.begin(), subscribers.end(), peer(8)), subscribers.end());
    EXPECT_EQ(std::find(subscribers.begin(), subscribers.end(), peer(3)), subscribers.end());
}

// A subscriber quits; whether the update that finds it gone has been sent
// (the change came first) or is still due (the subscription came first), a
// newcomer's first subscription takes its place.
TEST(StatePublisher, ANewcomerTakesAQuittersPlaceAtItsFirstTry)
{
    for (const bool changeSentFirst : {true, false})
    {
        SCOPED_TRACE(changeSentFirst ? "the change's update sent first" : "the subscription first");
        Fixture f;
        for (int n = 0; n < 8; n++)
            f.publisher.subscribe(peer(n), stateWithMaster(0.5f));
        ASSERT_EQ(f.log->waitFor(8).size(), 8u);
        f.log->quit(peer(3));
        if (changeSentFirst)
        {
            f.publisher.changed(stateWithMaster(0.7f));
            ASSERT_EQ(f.log->waitFor(15).size(), 15u);
        }
        f.publisher.subscribe(peer(8), stateWithMaster(0.7f));
        ASSERT_TRUE(f.log->waitUntil([](const Sent& s) { return s.to == peer(8); }));
        const std::vector<Sent> sent = f.log->sent();
        const Sent answer = *std::find_if(sent.begin(), sent.end(), [](const Sent& s) { return s.to == peer(8); });
        EXPECT_EQ(answer.path, "/skyhum/state") << answer.text;
        EXPECT_EQ(f.publisher.subscribers().size(), 8u);
    }
}

TEST(StatePublisher, ChangesReachEverySubscriberAndOneThatCannotBeReachedIsDropped)
{
    Fixture f;
    for (int n = 0; n < 3; n++)
        f.publisher.subscribe(peer(n), stateWithMaster(0.5f));
    f.log->waitFor(3);
    f.log->fail(peer(1));

    f.publisher.changed(stateWithMaster(0.3f));
    for (int n : {0, 2})
        EXPECT_TRUE(f.log->waitUntil([&](const Sent& s) { return s.to == peer(n) && s.master == 0.3f; })) << n;
    EXPECT_TRUE(holdsSubscribers(f.publisher, {peer(0), peer(2)}));

    // An unsubscribed peer gets nothing more.
    f.publisher.unsubscribe(peer(0));
    f.publisher.changed(stateWithMaster(0.4f));
    ASSERT_TRUE(f.log->waitUntil([&](const Sent& s) { return s.to == peer(2) && s.master == 0.4f; }));
    for (const Sent& s : f.log->sent())
        EXPECT_FALSE(s.to == peer(0) && s.master == 0.4f);
    EXPECT_TRUE(holdsSubscribers(f.publisher, {peer(2)}));
}

TEST(StatePublisher, UpdatesComeAtMostThirtyTimesASecondAndEndAtTheLatestState)
{
    Fixture f;
    f.publisher.subscribe(peer(1), stateWithMaster(0.0f));
    f.log->waitFor(1);

    const auto start = Clock::now();
    constexpr int changes = 400;
    for (int i = 1; i <= changes; i++)
    {
        f.publisher.changed(stateWithMaster(static_cast<float>(i)));
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(f.log->waitUntil([](const Sent& s) { return s.master == static_cast<float>(changes); }));

    const auto sent = f.log->sent();
    const std::vector<Sent> updates(sent.begin() + 1, sent.end());
    ASSERT_FALSE(updates.empty());
    EXPECT_EQ(updates.back().master, static_cast<float>(changes)); // nothing after the latest
    // n updates are at least n - 1 intervals apart.
    const auto span = updates.back().at - start;
    EXPECT_LE(static_cast<double>(updates.size() - 1),
              std::chrono::duration<double>(span) / std::chrono::duration<double>(StatePublisher::updateInterval) + 1e-9)
        << updates.size() << " updates in " << std::chrono::duration<double>(span).count() << " s";
    // Fewer updates than changes: they were folded, not queued.
    EXPECT_LT(updates.size(), static_cast<std::size_t>(changes) / 4);
}

TEST(StatePublisher, RepliesLeaveFromTheServersOwnPort)
{
    lo_server server = lo_server_new(nullptr, nullptr);
    ASSERT_NE(server, nullptr);
    StateReceiver controller;
    {
        StatePublisher publisher(std::make_unique<ServerOutput>(server));
        publisher.reply({"127.0.0.1", std::to_string(controller.port())}, stateWithMaster(0.625f));
        ASSERT_TRUE(controller.receive(1, 10s));
    }
    const auto& reply = controller.replies().front();
    EXPECT_EQ(reply.fromPort, std::to_string(lo_server_get_port(server)));
    EXPECT_EQ(reply.state, stateWithMaster(0.625f));
    lo_server_free(server);
}
