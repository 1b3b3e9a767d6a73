// The OSC server's receiving thread. It does what liblo's own server thread
// does (waits on the socket, hands each packet to liblo, which calls the
// methods), and also reads the socket's error queue whenever it holds a
// report. liblo's thread would spin on such a report: poll() returns
// POLLERR at once until someone reads the queue, and liblo does not.
#pragma once


#include <lo/lo.h>

#include <atomic>
#include <functional>
#include <thread>

namespace skyhum::osc
{
class ReceiveLoop
{
public:
    // Starts receiving on `server`'s socket at once; `reportsWaiting` is
    // called on this thread when the network has reported peers
    // unreachable, and must take the reports off the socket. Around each
    // packet handed to liblo (a message, or a bundle and all it holds),
    // `packetBegins` and `packetEnds` are called, when given.
    ReceiveLoop(lo_server server, std::function<void()> reportsWaiting,
                std::function<void()> packetBegins = {}, std::function<void()> packetEnds = {});
    // Returns once no method runs any more.
    ~ReceiveLoop();
    ReceiveLoop(const ReceiveLoop&) = delete;
    ReceiveLoop& operator=(const ReceiveLoop&) = delete;

private:
    void run();

    lo_server server_;
    std::function<void()> reportsWaiting_;
    std::function<void()> packetBegins_;
    std::function<void()> packetEnds_;
    std::atomic<bool> stopping_{false};
    std::thread thread_; // last: starts once everything above exists
};
} // namespace skyhum::osc
