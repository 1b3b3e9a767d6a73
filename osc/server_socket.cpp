// The server socket's bind errors and its error queue.
#include "server_socket.h"

#include <linux/errqueue.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace skyhum::osc
{
std::string bindFailureReason(int error)
{
    switch (error)
    {
    case EADDRINUSE:
        return "it is taken by another program";
    case EADDRNOTAVAIL:
        return "the address is not one of this machine's";
    default:
        return std::strerror(error);
    }
}

int bindErrorOnEveryInterface(int port)
{
    // liblo binds the first address getaddrinfo gives for a passive UDP
    // socket, which is IPv4's every-interface address.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const int error = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
    close(fd);
    return error;
}

int askForReceiveBuffer(int fd)
{
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
    int obtained = 0;
    socklen_t size = sizeof obtained;
    getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &obtained, &size);
    return obtained;
}

void reportUnreachable(int fd)
{
    // A v6 socket also carries v4-mapped peers: both options, and the one
    // that does not apply to the socket's family simply fails.
    const int on = 1;
    setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
    setsockopt(fd, IPPROTO_IPV6, IPV6_RECVERR, &on, sizeof on);
}

std::vector<Peer> takeUnreachable(int fd)
{
    std::vector<Peer> peers;
    for (;;)
    {
        sockaddr_storage offender{};
        std::array<char, 512> control{};
        std::array<char, 64> payload{};
        iovec data{payload.data(), payload.size()};
        msghdr header{};
        header.msg_name = &offender;
        header.msg_namelen = sizeof offender;
        header.msg_iov = &data;
        header.msg_iovlen = 1;
        header.msg_control = control.data();
        header.msg_controllen = control.size();
        if (recvmsg(fd, &header, MSG_ERRQUEUE | MSG_DONTWAIT) < 0)
            return peers;
        // msg_name is where the datagram was going: the peer, in the form
        // liblo gives a sender's address, so that it compares equal.
        bool refused = false;
        for (cmsghdr* c = CMSG_FIRSTHDR(&header); c != nullptr; c = CMSG_NXTHDR(&header, c))
        {
            const bool isError = (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_RECVERR) ||
                                 (c->cmsg_level == IPPROTO_IPV6 && c->cmsg_type == IPV6_RECVERR);
            if (!isError)
                continue;
            sock_extended_err error{};
            std::memcpy(&error, CMSG_DATA(c), sizeof error);
            // Only what says nobody is there: a "fragmentation needed", say,
            // reaches the same queue and is no reason to drop anyone.
            const bool fromIcmp = error.ee_origin == SO_EE_ORIGIN_ICMP || error.ee_origin == SO_EE_ORIGIN_ICMP6;
            refused = fromIcmp && (error.ee_errno == ECONNREFUSED || error.ee_errno == EHOSTUNREACH ||
                                   error.ee_errno == ENETUNREACH);
        }
        std::array<char, NI_MAXHOST> host{};
        std::array<char, NI_MAXSERV> port{};
        if (refused && header.msg_namelen > 0 &&
            getnameinfo(reinterpret_cast<const sockaddr*>(&offender), header.msg_namelen, host.data(), host.size(),
                        port.data(), port.size(), NI_NUMERICHOST | NI_NUMERICSERV) == 0)
            peers.push_back({host.data(), port.data()});
    }
}
} // namespace skyhum::osc
