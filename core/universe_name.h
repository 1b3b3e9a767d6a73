// What a set computed from a universe's text is called: the text itself,
// tidied, so that the panel, the listings and the captions name it as the
// user wrote it.
#pragma once

#include "universe_point.h"

#include <string>
#include <string_view>

namespace skyhum::core
{
// The description as a set's name: its fields, one space apart; the default
// universe's name when it gives none.
std::string universeName(std::string_view text);

// A point as a name: every parameter of its box as NAME=VALUE (CLASS's
// names for the ΛCDM box), one space apart, as --print-spectrum's header
// writes them, each value in its shortest form that reads back the same.
std::string pointName(const UniversePoint& point);
} // namespace skyhum::core
