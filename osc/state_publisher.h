// Sends the state to controllers: one reply to a /skyhum/state request, and
// updates to up to eight subscribers whenever a value changes, at most 30
// times a second. All sending happens on the publisher's own thread, so
// neither the GUI thread nor the OSC server thread waits on the network,
// and the audio thread never sends.
#pragma once

#include "peer.h"
#include "state_message.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <vector>

namespace skyhum::osc
{
using core::ShowState;

// Where messages go. send() returns false when the message could not be
// sent; a subscriber whose update fails is dropped.
class OscOutput
{
public:
    virtual ~OscOutput() = default;
    virtual bool send(const Peer& to, const char* path, lo_message message) = 0;
    // The peers the network has reported unreachable since the last call.
    virtual std::vector<Peer> takeUnreachable() { return {}; }
};

// Sends through a server's own socket, so that replies come from the port
// controllers send to.
class ServerOutput : public OscOutput
{
public:
    explicit ServerOutput(lo_server server) : server_(server) {}
    bool send(const Peer& to, const char* path, lo_message message) override;
    std::vector<Peer> takeUnreachable() override;

private:
    lo_server server_;
};

class StatePublisher
{
public:
    static constexpr std::size_t maxSubscribers = 8;
    // 30 updates a second at most.
    static constexpr std::chrono::microseconds updateInterval{33334};
    // Requests beyond this many waiting ones are dropped, as a busy UDP
    // receiver drops packets, so a flood cannot grow memory.
    static constexpr std::size_t maxWaitingRequests = 256;

    explicit StatePublisher(std::unique_ptr<OscOutput> output);
    // Drops what is still waiting and joins the thread.
    ~StatePublisher();
    StatePublisher(const StatePublisher&) = delete;
    StatePublisher& operator=(const StatePublisher&) = delete;

    // Any thread. Each returns at once; the sending follows on the
    // publisher's thread.
    void reply(const Peer& to, const ShowState& state);
    // Adds the peer (a peer already there stays once) and sends it the
    // state; a ninth peer gets /skyhum/error instead.
    void subscribe(const Peer& peer, const ShowState& state);
    void unsubscribe(const Peer& peer);
    // Sends /skyhum/error with `message` to the peer and to every
    // subscriber, so that a controller listening on the port it subscribed
    // with hears what was refused, whoever sent it.
    void error(const Peer& to, const std::string& message);
    // The values changed: subscribers get `state`, or a later one when
    // changes come faster than the update interval.
    void changed(const ShowState& state);
    // Any thread: the network has reported peers unreachable; those that
    // subscribed are dropped, so that a controller that quit frees its place.
    void reportsWaiting();

    std::vector<Peer> subscribers() const;

private:
    enum class Kind
    {
        Reply,
        Subscribe,
        Unsubscribe,
        Error,
    };
    struct Request
    {
        Kind kind;
        Peer peer;
        ShowState state;
        std::string error = {};
    };

    void enqueue(Request request);
    void run();
    void handle(const Request& request);
    bool sendState(const Peer& to, const ShowState& state);
    void sendError(const Peer& to, const std::string& text);
    void broadcast(const ShowState& state);
    void drop(const std::vector<Peer>& peers);
    // Whether `peer` holds a place or now gets one; false when all are taken.
    bool takePlace(const Peer& peer);

    std::unique_ptr<OscOutput> output_;
    mutable std::mutex mutex_;
    // Held from taking reports to dropping their peers, so that once a
    // thread has taken the reports waiting, every peer reported is gone.
    std::mutex reportsMutex_;
    std::condition_variable wake_;
    std::deque<Request> requests_;
    ShowState latest_;
    bool changed_ = false;
    bool stopping_ = false;
    std::vector<Peer> subscribers_;
    std::chrono::steady_clock::time_point lastUpdate_{};
    std::thread thread_; // last: starts once everything above exists
};
} // namespace skyhum::osc
