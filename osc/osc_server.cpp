// The server thread, its methods and its lifetime.
#include "osc_server.h"

#include "printable_path.h"
#include "receive_loop.h"
#include "server_socket.h"
#include "show_control.h"
#include "state_publisher.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

void osc_error(int num, const char* msg, const char* where);

namespace
{
// A server that receives only on one address of this machine. liblo (0.31)
// always binds every interface, so the server is made on a port of the
// system's choosing and its socket then replaced, before its thread starts,
// by one bound to the address. Returns null with the reason in `error`.
lo_server newServerOn(const std::string& address, int port, std::string& error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int failed = getaddrinfo(address.c_str(), service.c_str(), &hints, &found); failed != 0)
    {
        error = gai_strerror(failed);
        return nullptr;
    }
    const int socketFd = socket(found->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socketFd < 0 || bind(socketFd, found->ai_addr, found->ai_addrlen) != 0)
    {
        error = socketFd < 0 ? std::strerror(errno) : skyhum::osc::bindFailureReason(errno);
        if (socketFd >= 0)
            close(socketFd);
        freeaddrinfo(found);
        return nullptr;
    }
    freeaddrinfo(found);
    lo_server server = lo_server_new("0", osc_error);
    if (server == nullptr)
    {
        error = "liblo cannot make a server";
        close(socketFd);
        return nullptr;
    }
    const int serverFd = lo_server_get_socket_fd(server);
    if (dup3(socketFd, serverFd, O_CLOEXEC) < 0)
    {
        error = std::strerror(errno);
        close(socketFd);
        lo_server_free(server);
        return nullptr;
    }
    close(socketFd);
    return server;
}

// The port a server's socket is bound to. Read from the socket, because a
// server made on one address holds a socket liblo did not bind.
int boundPort(lo_server server)
{
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (getsockname(lo_server_get_socket_fd(server),
                    reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return 0;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return 0;
}
} // namespace

namespace skyhum::osc
{
struct OscServer::Server
{
    explicit Server(lo_server s) : server(s) {}
    ~Server() { lo_server_free(server); }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    const lo_server server;
};

OscServer::OscServer(int port, const std::string& listenAddress, core::ShowTarget& target,
                     std::function<void()> wake, DataSetTarget* dataSets)
{
    lo_server server = nullptr;
    if (listenAddress.empty())
    {
        // Every interface, as the remote control has always listened.
        const std::string service = std::to_string(port);
        server = lo_server_new(service.c_str(), osc_error);
        if (server == nullptr)
        {
            // liblo keeps the bind's errno to itself: a bind of our own
            // finds it again, unless the port came free meanwhile.
            const int error = bindErrorOnEveryInterface(port);
            failure_ = "cannot listen on UDP port " + service + (error != 0 ? ": " + bindFailureReason(error) : "");
            return;
        }
    }
    else
    {
        std::string error;
        server = newServerOn(listenAddress, port, error);
        if (server == nullptr)
        {
            failure_ = "cannot listen on UDP " + listenAddress + " port " + std::to_string(port) + ": " + error;
            return;
        }
    }
    // A subscriber that quits leaves a closed port, and a send to it still
    // succeeds; only the network's "port unreachable" tells it is gone.
    server_ = std::make_unique<Server>(server);
    reportUnreachable(lo_server_get_socket_fd(server));
    receiveBuffer_ = askForReceiveBuffer(lo_server_get_socket_fd(server));
    publisher_ = std::make_unique<StatePublisher>(std::make_unique<ServerOutput>(server));
    control_ = std::make_unique<ShowControl>(target, *publisher_, std::move(wake), dataSets);

    control_->addMethods(server);
    receiver_ = std::make_unique<ReceiveLoop>(
        server, [publisher = publisher_.get()] { publisher->reportsWaiting(); },
        [control = control_.get()] { control->packetBegins(); }, [control = control_.get()] { control->packetEnds(); });
}

OscServer::~OscServer()
{
    if (server_ == nullptr)
        return;
    // No handler runs after this; the publisher still sends through the
    // server's socket, so it goes before the server is freed.
    receiver_ = nullptr;
    control_ = nullptr;
    publisher_ = nullptr;
    server_ = nullptr;
}

int OscServer::port() const
{
    return server_ != nullptr ? boundPort(server_->server) : 0;
}

void OscServer::deliver()
{
    if (control_ != nullptr)
        control_->deliver();
}

void OscServer::sendError(const Peer& to, const std::string& message)
{
    if (publisher_ != nullptr)
        publisher_->error(to, message);
}

void OscServer::stateChanged()
{
    if (control_ != nullptr)
        control_->stateChanged();
}
} // namespace skyhum::osc

void osc_error(int num, const char* msg, const char* where)
{
    // The location is often the path of a packet from outside: printed
    // escaped and cut, so that no sender can write to the terminal.
    const std::string location = where != nullptr ? skyhum::osc::printablePath(where) : "(none)";
    std::printf("liblo server error %d in path %s: %s\n", num, location.c_str(), msg != nullptr ? msg : "");
    std::fflush(stdout);
}
