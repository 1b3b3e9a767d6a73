// Paths as the OSC error line prints them. A path comes from whoever sent
// the packet, so its bytes must not reach the terminal as they are: control
// characters could retitle the window, clear the screen or fake a prompt.
#pragma once

#include <cstddef>
#include <string>

namespace skyhum::osc
{
// The longest path, in characters, that the error line shows in full.
constexpr std::size_t printablePathLength = 200;

// `path` with every control character (C0, DEL, C1) and every byte that is
// not part of valid UTF-8 written as \xHH, and cut after
// printablePathLength characters with "[...]". A path of printable text
// comes back unchanged.
std::string printablePath(const char* path);
} // namespace skyhum::osc
