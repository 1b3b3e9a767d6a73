// The shortest text of a double where the C++ library lacks to_chars for
// floating point (emscripten's): the fewest significant digits that strtod
// reads back as the same value, found by printf's correctly rounded %e,
// then laid out as to_chars lays them out: plain or with an exponent,
// whichever is shorter, plain on a tie.
#include "number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace skyhum::core
{
namespace
{
// Digits and decimal exponent of the shortest round trip: value =
// 0.d1d2... x 10^(exponent + 1), i.e. d1 stands for 10^exponent.
void shortestDigits(double value, std::string& digits, int& exponent)
{
    char text[40];
    for (int precision = 0; precision < 17; precision++)
    {
        std::snprintf(text, sizeof text, "%.*e", precision, value);
        if (std::strtod(text, nullptr) == value)
            break;
    }
    const std::string written(text);
    const std::size_t e = written.find('e');
    for (std::size_t i = 0; i < e; i++)
        if (written[i] >= '0' && written[i] <= '9')
            digits += written[i];
    exponent = std::atoi(written.c_str() + e + 1);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
}
} // namespace

std::string shortestText(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    const std::string sign = std::signbit(value) ? "-" : "";
    if (value == 0.0)
        return sign + "0";
    std::string digits;
    int exponent = 0;
    shortestDigits(std::fabs(value), digits, exponent);

    std::string scientific = digits.substr(0, 1);
    if (digits.size() > 1)
        scientific += "." + digits.substr(1);
    char power[16];
    std::snprintf(power, sizeof power, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    scientific += power;

    std::string plain;
    const int count = static_cast<int>(digits.size());
    if (exponent < 0)
        plain = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    else if (exponent + 1 >= count)
        plain = digits + std::string(static_cast<std::size_t>(exponent + 1 - count), '0');
    else
        plain = digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                digits.substr(static_cast<std::size_t>(exponent + 1));
    return sign + (plain.size() <= scientific.size() ? plain : scientific);
}
} // namespace skyhum::core
