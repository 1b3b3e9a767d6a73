// The whole of a text as one finite number, in the plain decimal form
// std::from_chars reads (an optional '-', digits with an optional point, an
// optional exponent): no sign '+', no space, no hexadecimal, whatever the
// locale. In a file of its own because the browser's C++ library has no
// from_chars for floating point, and reads the same numbers another way.
#pragma once

#include <optional>
#include <string_view>

namespace skyhum::core
{
// The number, or nothing when the text holds anything else, a value
// too large for a double, or an infinity or NaN.
std::optional<double> finiteNumber(std::string_view written);
} // namespace skyhum::core
