// Remote control: an OSC server (on udp_port.h's default port unless told
// otherwise) whose two original methods move the position ("omegaB_DM") and
// the configuration ("omegaVac"), with the same effect as moving them by
// hand, and whose /skyhum/... methods drive and report every control
// (show_control.h, osc_methods.cpp).
//
// Messages are received on the server's own thread (receive_loop.h) and acted on, in the
// order they arrived, on a delivery thread of the owner's choosing: the
// server calls `wake` when something waits, and the owner then calls
// deliver() on that thread.
#pragma once

#include "core/show_target.h"
#include "data_set_target.h"
#include "peer.h"

#include <functional>
#include <memory>
#include <string>

namespace skyhum::osc
{
class ReceiveLoop;
class ShowControl;
class StatePublisher;

class OscServer
{
public:
    // Listens on UDP `port` (0: a port of the system's choosing) on every
    // interface, or with a `listenAddress` on that address only. When it
    // cannot, it does nothing, and failure() says why for the owner to
    // tell. `wake` is called on the server thread.
    // `dataSets`, when not null, takes the requests for another set,
    // /skyhum/data and /skyhum/universe; without it neither address exists.
    OscServer(int port, const std::string& listenAddress, core::ShowTarget& target, std::function<void()> wake,
              DataSetTarget* dataSets = nullptr);
    // Stops the receiving thread, so that no handler runs any more, then the
    // publisher (it sends through the server's socket), then frees the server.
    ~OscServer();
    OscServer(const OscServer&) = delete;
    OscServer& operator=(const OscServer&) = delete;

    bool listening() const { return server_ != nullptr; }
    // Why it does not listen, naming the port: "cannot listen on UDP port
    // 7770: it is taken by another program"; empty while it listens.
    const std::string& failure() const { return failure_; }
    // The socket's receive buffer in bytes, as the kernel reports it: what
    // it granted of server_socket.h's request, twice over; 0 when it does
    // not listen.
    int receiveBuffer() const { return receiveBuffer_; }
    // The UDP port it listens on; 0 when it does not listen.
    int port() const;

    // Delivery thread: acts on everything received so far, in arrival order.
    void deliver();
    // Delivery thread: a value or the playing state changed, by whatever
    // means (a hand, a message, the program), so subscribers get the new state.
    void stateChanged();
    // Any thread: /skyhum/error with `message` to `to`, from the publisher's
    // thread.
    void sendError(const Peer& to, const std::string& message);

private:
    // liblo's server, kept out of this header so that nothing outside osc/
    // sees liblo. Declared first, so it is freed last.
    struct Server;
    std::unique_ptr<Server> server_;
    std::unique_ptr<StatePublisher> publisher_;
    std::unique_ptr<ShowControl> control_;
    std::unique_ptr<ReceiveLoop> receiver_;
    std::string failure_;
    int receiveBuffer_ = 0;
};
} // namespace skyhum::osc
