// Writing a double in its shortest form that reads back the same.
#include "number_text.h"

#include <array>
#include <charconv>

namespace skyhum::core
{
std::string shortestText(double value)
{
    // to_chars without a precision picks the fewest digits that round-trip,
    // in plain or exponent notation, whichever is shorter.
    std::array<char, 32> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}
} // namespace skyhum::core
