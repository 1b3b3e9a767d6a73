// A finite number read with std::from_chars.
#include "finite_number.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace skyhum::core
{
std::optional<double> finiteNumber(std::string_view written)
{
    double value = 0.0;
    const char* end = written.data() + written.size();
    const auto [stop, error] = std::from_chars(written.data(), end, value);
    // from_chars accepts a valid prefix without an error, so "1.5x" is turned away by stop != end;
    // it also reads "inf" and "nan", which isfinite refuses.
    if (written.empty() || error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}
} // namespace skyhum::core
