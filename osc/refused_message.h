// What a controller is told when a message under /skyhum/ cannot be taken:
// an address that does not exist, or arguments of the wrong types or count.
// Kept apart from the handlers so that the words are the same for every
// address, and a controller's author reads what to send instead.
#pragma once

#include <lo/lo.h>

#include <map>
#include <string>
#include <vector>

namespace skyhum::osc
{
// The address space a refusal is answered in; other messages are not ours
// to judge (another program's, on a shared port).
constexpr const char* ownAddressPrefix = "/skyhum/";

// The arguments as a trace line shows them, "i:3 f:0.500000 s:text", text
// escaped and cut as an unknown path is.
std::string tracedArguments(const char* types, lo_arg** argv, int argc);

// Every address with the type strings it takes ("" for none).
using AcceptedTypes = std::map<std::string, std::vector<std::string>>;

// Why `path` with `types` was not taken: "no such address", or what the
// address takes and what came ("takes f, got s").
std::string refusalReason(const std::string& path, const char* types, const AcceptedTypes& accepted);
} // namespace skyhum::osc
