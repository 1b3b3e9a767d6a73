// A controller, as the source address of its messages gives it: where
// replies, updates and errors go.
#pragma once

#include <string>

namespace skyhum::osc
{
struct Peer
{
    std::string host;
    std::string port;
    bool operator==(const Peer& other) const { return host == other.host && port == other.port; }
};
} // namespace skyhum::osc
