// What the server's UDP socket tells beyond its messages: why it could not
// be bound, and which peers the network reported unreachable.
#pragma once

#include "peer.h"

#include <string>
#include <vector>

namespace skyhum::osc
{
// Why a bind failed, in words for the person who started the program: the
// two common reasons plainly, any other as the system says it.
std::string bindFailureReason(int error);

// The errno of binding a UDP socket to `port` on every interface, as the
// default server does; 0 when that bind succeeds now.
int bindErrorOnEveryInterface(int port);

// The receive buffer a show's burst of messages needs: a datagram of 24
// bytes takes about 830 bytes of it, so 4 MB hold 5,000 sent at full speed
// while the server thread catches up. The default (about 208 kB) drops
// most of such a burst, its last values with it.
constexpr int receiveBufferBytes = 4 * 1024 * 1024;

// Asks for a receive buffer of receiveBufferBytes on `fd`; the kernel caps
// the request at net.core.rmem_max. Returns the size obtained, as the
// kernel counts it (twice what it grants, for its own bookkeeping).
int askForReceiveBuffer(int fd);

// Asks the kernel to report ICMP errors (such as "port unreachable") for
// datagrams sent from `fd`, in its error queue.
void reportUnreachable(int fd);

// Empties `fd`'s error queue without waiting and returns the peers it named.
// A pending report makes poll() return at once for the socket until it is
// read, so whoever polls the socket must call this when poll says POLLERR.
std::vector<Peer> takeUnreachable(int fd);
} // namespace skyhum::osc
