/*
 * Turns a text file's raw bytes into code points, and reads the number a field starts with.
 * decodeText picks the encoding from the byte order mark and falls back to UTF-8, replacing
 * whatever the caller's string held. Malformed input never fails here: stray bytes and lone
 * surrogates each stay one character. leadingDecimal works on a slice of such text and gives 0
 * where no number stands.
 */
#include "text_numbers.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <cmath>

namespace skyhum
{
namespace
{
// Only these six ASCII characters count as space; a field that starts with a no-break space
// therefore reads as 0.
bool isSpace(char32_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char32_t c)
{
    return c >= '0' && c <= '9';
}

void decodeUtf16(std::string_view bytes, bool bigEndian, std::u32string& text)
{
    text.clear();
    auto unit = [&](size_t i) -> char32_t {
        const auto hi = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
        const auto lo = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
        return static_cast<char32_t>((hi << 8) | lo);
    };
    // Starts past the two bytes of the mark that decodeText has matched; an odd byte at the end is
    // dropped.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    {
        const char32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size())
        {
            const char32_t v = unit(i + 2);
            if (v >= 0xDC00 && v <= 0xDFFF)
            {
                // The units D83D DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600, one character for
                // four bytes.
                text.push_back(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
                i += 2;
                continue;
            }
        }
        text.push_back(u);
    }
}

void decodeUtf8(std::string_view bytes, std::u32string& text)
{
    size_t i = 0;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        i = 3;

    // Spectrum files are plain ASCII: copy that run in one go.
    size_t ascii = i;
    while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80)
        ascii++;
    text.resize(ascii - i);
    for (size_t k = i; k < ascii; k++)
        text[k - i] = static_cast<unsigned char>(bytes[k]);
    i = ascii;

    while (i < bytes.size())
    {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        // The number of continuation bytes the lead byte announces; a stray continuation byte
        // announces none and is kept as it is.
        int extra = b0 >= 0xF0 && b0 < 0xF8 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : 0;
        if (b0 >= 0xF8)
            extra = 0;
        // The mask keeps the lead byte's payload bits. E2 82 AC has two extra bytes, so it starts
        // from 2, then becomes 0x82 and finally 0x20AC.
        char32_t c = extra == 0 ? b0 : static_cast<char32_t>(b0 & (0x3F >> extra));
        // Checked before the loop so that a sequence cut off by the end of the bytes is never read
        // past it.
        bool ok = i + extra < bytes.size();
        for (int e = 1; ok && e <= extra; e++)
        {
            const auto b = static_cast<unsigned char>(bytes[i + e]);
            ok = (b & 0xC0) == 0x80;
            c = (c << 6) | (b & 0x3F);
        }
        if (extra > 0 && !ok)
        {
            text.push_back(b0); // malformed: keep the byte as one character
            // Steps one byte only, so that what follows is decoded afresh: C3 41 gives two
            // characters, the second an "A".
            i += 1;
            continue;
        }
        text.push_back(c);
        i += extra + 1;
    }
}
} // namespace

void decodeText(std::string_view bytes, std::u32string& text)
{
    if (bytes.size() >= 2)
    {
        const auto b0 = static_cast<unsigned char>(bytes[0]);
        const auto b1 = static_cast<unsigned char>(bytes[1]);
        if (b0 == 0xFF && b1 == 0xFE)
            return decodeUtf16(bytes, false, text);
        if (b0 == 0xFE && b1 == 0xFF)
            return decodeUtf16(bytes, true, text);
    }
    decodeUtf8(bytes, text);
}

double leadingDecimal(std::u32string_view field)
{
    size_t i = 0;
    while (i < field.size() && isSpace(field[i]))
        i++;

    // Collect the number's characters as ASCII; anything else ends it.
    std::string number;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-'))
        negative = field[i++] == '-';

    bool digits = false;
    while (i < field.size() && isDigit(field[i]))
    {
        number.push_back(static_cast<char>(field[i++]));
        digits = true;
    }
    if (i < field.size() && field[i] == '.')
    {
        number.push_back('.');
        i++;
        while (i < field.size() && isDigit(field[i]))
        {
            number.push_back(static_cast<char>(field[i++]));
            digits = true;
        }
    }
    // Digits on either side of the point are enough: ".5" and "5." are numbers, while "." and "-"
    // read as 0.
    if (!digits)
        return 0.0;

    // An exponent counts only when at least one digit follows it.
    if (i < field.size() && (field[i] == 'e' || field[i] == 'E'))
    {
        // Looks ahead with its own index, so "2e+" still reads as 2.
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < field.size() && (field[j] == '+' || field[j] == '-'))
            exponent.push_back(static_cast<char>(field[j++]));
        const size_t firstDigit = j;
        while (j < field.size() && isDigit(field[j]))
            exponent.push_back(static_cast<char>(field[j++]));
        if (j > firstDigit)
            number += exponent;
    }

    // The characters are now exactly a number, so strtod reads all of them;
    // the C locale keeps the decimal point a point whatever the user's locale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const double value = strtod_l(number.c_str(), nullptr, cLocale);
    if (!std::isfinite(value))
        return 0.0; // too large for a double
    return negative ? -value : value;
}
} // namespace skyhum
