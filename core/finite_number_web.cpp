// A finite number where the C++ library lacks from_chars for floating point
// (emscripten's): the text is checked against from_chars' decimal form
// first, then read by the C library's strtod, which rounds correctly and
// reads a point whatever the locale in that library.
#include "finite_number.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace skyhum::core
{
namespace
{
bool isDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Whether `written` is, whole: [-] digits [. digits] [(e|E) [+|-] digits],
// with a digit before or after the point.
bool decimalForm(std::string_view written)
{
    std::size_t at = 0;
    const auto digits = [&] {
        const std::size_t from = at;
        while (at < written.size() && isDigit(written[at]))
            at++;
        return at - from;
    };
    if (at < written.size() && written[at] == '-')
        at++;
    std::size_t mantissa = digits();
    if (at < written.size() && written[at] == '.')
    {
        at++;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (at < written.size() && (written[at] == 'e' || written[at] == 'E'))
    {
        at++;
        if (at < written.size() && (written[at] == '+' || written[at] == '-'))
            at++;
        if (digits() == 0)
            return false;
    }
    return at == written.size();
}
} // namespace

std::optional<double> finiteNumber(std::string_view written)
{
    if (!decimalForm(written))
        return std::nullopt;
    const std::string text(written);
    errno = 0;
    const double value = std::strtod(text.c_str(), nullptr);
    if (errno == ERANGE || !std::isfinite(value))
        return std::nullopt;
    return value;
}
} // namespace skyhum::core
