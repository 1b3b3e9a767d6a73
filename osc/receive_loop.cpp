// The receiving thread: packets to liblo, error reports to the publisher.
#include "receive_loop.h"

#include <poll.h>

#include <algorithm>
#include <utility>

namespace skyhum::osc
{
namespace
{
// How long one wait on the socket lasts at most, as in liblo's own thread:
// the time a stop waits, and the resolution of bundles timed for later.
constexpr int pollMilliseconds = 10;
} // namespace

ReceiveLoop::ReceiveLoop(lo_server server, std::function<void()> reportsWaiting,
                         std::function<void()> packetBegins, std::function<void()> packetEnds)
    : server_(server),
      reportsWaiting_(std::move(reportsWaiting)),
      packetBegins_(std::move(packetBegins)),
      packetEnds_(std::move(packetEnds)),
      thread_([this] { run(); })
{
}

ReceiveLoop::~ReceiveLoop()
{
    stopping_ = true;
    thread_.join();
}

void ReceiveLoop::run()
{
    const int fd = lo_server_get_socket_fd(server_);
    while (!stopping_)
    {
        // A bundle timed for later waits in liblo; wake in time for it.
        const double due = lo_server_next_event_delay(server_);
        const int timeout = std::min(pollMilliseconds, static_cast<int>(due * 1000.0));
        pollfd socket{fd, POLLIN, 0};
        const int ready = poll(&socket, 1, timeout);
        // Reports first: a pending one also makes the next receive fail
        // once with its error, and the packet behind it would wait a turn.
        if (ready > 0 && (socket.revents & POLLERR) != 0)
            reportsWaiting_();
        // Reads a packet that is there, or dispatches a timed bundle whose
        // time has come; returns at once otherwise.
        if ((ready > 0 && (socket.revents & POLLIN) != 0) || lo_server_next_event_delay(server_) <= 0.0)
        {
            if (packetBegins_)
                packetBegins_();
            lo_server_recv_noblock(server_, 0);
            if (packetEnds_)
                packetEnds_();
        }
    }
}
} // namespace skyhum::osc
