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

// Asks the kernel to report ICMP errors (such as "port unreachable") for
// datagrams sent from `fd`, in its error queue.
void reportUnreachable(int fd);

// Empties `fd`'s error queue without waiting and returns the peers it named.
// A pending report makes poll() return at once for the socket until it is
// read, so whoever polls the socket must call this when poll says POLLERR.
std::vector<Peer> takeUnreachable(int fd);
} // namespace skyhum::osc
