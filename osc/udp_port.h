// The UDP ports of the remote control: where it listens unless told
// otherwise, and the highest a port number can be. The command line, the
// help, the manual page and a request's reply port all read them here.
#pragma once

namespace skyhum::osc
{
constexpr int defaultPort = 7770;
constexpr int highestPort = 65535;
} // namespace skyhum::osc
