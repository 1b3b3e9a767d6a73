// The publisher's thread: replies, subscriptions and throttled updates.
#include "state_publisher.h"

#include "server_socket.h"
#include "state_message.h"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace skyhum::osc
{
// Sent straight on the server's socket rather than through an lo_address:
// liblo may be built without IPv6, and then cannot answer a controller on
// an IPv6 address that the server itself receives from.
bool ServerOutput::send(const Peer& to, const char* path, lo_message message)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(to.host.c_str(), to.port.c_str(), &hints, &found) != 0)
        return false;
    std::size_t size = 0;
    void* data = lo_message_serialise(message, path, nullptr, &size);
    const auto sendOnce = [&] {
        return sendto(lo_server_get_socket_fd(server_), data, size, MSG_NOSIGNAL, found->ai_addr,
                      found->ai_addrlen) == static_cast<ssize_t>(size);
    };
    // The socket reports unreachable peers (receive_loop.h), and until the
    // report is read, the next send on the socket fails with its error,
    // whoever it goes to. That failure is an earlier peer's: send again.
    bool sent = data != nullptr && sendOnce();
    if (!sent && data != nullptr && (errno == ECONNREFUSED || errno == EHOSTUNREACH || errno == ENETUNREACH))
        sent = sendOnce();
    std::free(data);
    freeaddrinfo(found);
    return sent;
}

std::vector<Peer> ServerOutput::takeUnreachable()
{
    return osc::takeUnreachable(lo_server_get_socket_fd(server_));
}

StatePublisher::StatePublisher(std::unique_ptr<OscOutput> output)
    : output_(std::move(output)), thread_([this] { run(); })
{
}

StatePublisher::~StatePublisher()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void StatePublisher::reply(const Peer& to, const ShowState& state)
{
    enqueue({Kind::Reply, to, state});
}

void StatePublisher::subscribe(const Peer& peer, const ShowState& state)
{
    enqueue({Kind::Subscribe, peer, state});
}

void StatePublisher::unsubscribe(const Peer& peer)
{
    enqueue({Kind::Unsubscribe, peer, ShowState{}});
}

void StatePublisher::error(const Peer& to, const std::string& message)
{
    enqueue({Kind::Error, to, ShowState{}, message});
}

void StatePublisher::changed(const ShowState& state)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        latest_ = state;
        changed_ = true;
    }
    wake_.notify_one();
}

void StatePublisher::reportsWaiting()
{
    const std::lock_guard<std::mutex> lock(reportsMutex_);
    drop(output_->takeUnreachable());
}

std::vector<Peer> StatePublisher::subscribers() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return subscribers_;
}

void StatePublisher::enqueue(Request request)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (requests_.size() >= maxWaitingRequests)
            return;
        requests_.push_back(std::move(request));
    }
    wake_.notify_one();
}

void StatePublisher::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_)
    {
        if (!requests_.empty())
        {
            const Request request = std::move(requests_.front());
            requests_.pop_front();
            lock.unlock();
            handle(request);
            lock.lock();
            continue;
        }
        if (changed_ && subscribers_.empty())
            changed_ = false; // nobody to tell; a later subscriber gets the state then
        if (!changed_)
        {
            wake_.wait(lock);
            continue;
        }
        // Changes that come faster than the interval fold into one update
        // with the latest state, sent when the interval is over.
        const auto due = lastUpdate_ + updateInterval;
        if (std::chrono::steady_clock::now() < due)
        {
            wake_.wait_until(lock, due);
            continue;
        }
        const ShowState state = latest_;
        changed_ = false;
        lastUpdate_ = std::chrono::steady_clock::now();
        lock.unlock();
        broadcast(state);
        lock.lock();
    }
}

void StatePublisher::handle(const Request& request)
{
    switch (request.kind)
    {
    case Kind::Reply:
        sendState(request.peer, request.state);
        return;
    case Kind::Unsubscribe:
        drop({request.peer});
        return;
    case Kind::Error:
        sendError(request.peer, request.error);
        for (const Peer& subscriber : subscribers())
            if (!(subscriber == request.peer))
                sendError(subscriber, request.error);
        return;
    case Kind::Subscribe:
    {
        // A place is held until the network reports its subscriber gone. The
        // report of the last update may be waiting still for the receiving
        // thread, so it is taken here first.
        bool full = !takePlace(request.peer);
        if (full)
        {
            reportsWaiting();
            full = !takePlace(request.peer);
        }
        if (full)
        {
            // A change's update may still be waiting for the update
            // interval when the subscription comes. So the subscribers get
            // an update as soon as the interval allows (within 33 ms): one
            // that quit is reported at once by this machine's network, and
            // the subscription takes its place. A report that is slower
            // (from another machine, or lost: the kernel limits how many it
            // sends) frees the place for the next try.
            std::unique_lock<std::mutex> lock(mutex_);
            if (wake_.wait_until(lock, lastUpdate_ + updateInterval, [this] { return stopping_; }))
                return;
            const ShowState state = changed_ ? latest_ : request.state;
            changed_ = false;
            lastUpdate_ = std::chrono::steady_clock::now();
            lock.unlock();
            broadcast(state);
            reportsWaiting();
            full = !takePlace(request.peer);
        }
        if (full)
        {
            sendError(request.peer, std::string(subscribeAddress) + ": too many subscribers: at most " +
                                        std::to_string(maxSubscribers));
            return;
        }
        if (!sendState(request.peer, request.state))
            drop({request.peer});
        return;
    }
    }
}

bool StatePublisher::sendState(const Peer& to, const ShowState& state)
{
    lo_message message = newStateMessage(state);
    bool sent = output_->send(to, stateAddress, message);
    lo_message_free(message);
    // The eight fields keep their meaning; a universe's values follow in a
    // message of their own.
    if (sent && state.universe)
    {
        message = newUniverseMessage(*state.universe);
        sent = output_->send(to, universeAddress, message);
        lo_message_free(message);
    }
    else if (sent && state.textbook)
    {
        message = newTextbookMessage(*state.textbook);
        sent = output_->send(to, textbookAddress, message);
        lo_message_free(message);
    }
    return sent;
}

void StatePublisher::sendError(const Peer& to, const std::string& text)
{
    lo_message message = lo_message_new();
    lo_message_add_string(message, text.c_str());
    output_->send(to, "/skyhum/error", message);
    lo_message_free(message);
}

void StatePublisher::broadcast(const ShowState& state)
{
    const std::vector<Peer> peers = subscribers();
    std::vector<Peer> failed;
    for (const Peer& peer : peers)
        if (!sendState(peer, state))
            failed.push_back(peer);
    // A subscriber that can no longer be reached is dropped.
    drop(failed);
}

bool StatePublisher::takePlace(const Peer& peer)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (std::find(subscribers_.begin(), subscribers_.end(), peer) != subscribers_.end())
        return true;
    if (subscribers_.size() >= maxSubscribers)
        return false;
    subscribers_.push_back(peer);
    return true;
}

void StatePublisher::drop(const std::vector<Peer>& peers)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    for (const Peer& peer : peers)
        subscribers_.erase(std::remove(subscribers_.begin(), subscribers_.end(), peer), subscribers_.end());
}
} // namespace skyhum::osc
