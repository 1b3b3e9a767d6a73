// What a set computed from a universe's text is called: the text itself,
// tidied, so that the panel, the listings and the captions name it as the
// user wrote it.
#pragma once

#include <string>
#include <string_view>

namespace skyhum::core
{
// The description as a set's name: its fields, one space apart; the default
// universe's name when it gives none.
std::string universeName(std::string_view text);
} // namespace skyhum::core
