// One number read from the whole of a text, as every option and cue takes
// it: from_chars ignores the locale, so "0.5" means the same everywhere, and
// a text with anything after the number is no number.
#pragma once

#include <charconv>
#include <string_view>

namespace skyhum::render
{
template <typename Number>
bool parseWhole(std::string_view text, Number& value)
{
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && !text.empty();
}
} // namespace skyhum::render
