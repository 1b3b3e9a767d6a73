// Text from files and manifests as it may be printed to a terminal. A label,
// a set's name or a file name is whatever its author wrote, so its bytes
// must not reach the terminal as they are: control characters could inject
// rows into a listing, retitle the window, clear the screen or fake a prompt.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace skyhum::data
{
// No limit on the characters shown.
constexpr std::size_t unlimitedLength = static_cast<std::size_t>(-1);

// `text` with every control character (C0, DEL, C1) and every byte that is
// not part of valid UTF-8 written as \xHH, and cut after `limit` characters
// with "[...]". Printable text comes back unchanged.
std::string printableText(std::string_view text, std::size_t limit = unlimitedLength);

// The characters (code points) of printable text, as a terminal lays them
// out in columns: every byte that does not continue a UTF-8 sequence.
std::size_t printedWidth(std::string_view text);
} // namespace skyhum::data
