// Escaping text for the terminal; the OSC error line uses the same rules.
#include "printable_text.h"

#include <cstdint>

namespace skyhum::data
{
namespace
{
// The length of the valid UTF-8 sequence at `text` (at most `left` bytes),
// or 0 when the bytes there are not one. Overlong forms, surrogates and
// values above U+10FFFF are not valid.
std::size_t utf8Length(const unsigned char* text, std::size_t left, std::uint32_t& codePoint)
{
    const unsigned char lead = text[0];
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    if (lead < 0x80)
    {
        codePoint = lead;
        return 1;
    }
    if ((lead & 0xe0) == 0xc0)
    {
        length = 2;
        minimum = 0x80;
        codePoint = lead & 0x1f;
    }
    else if ((lead & 0xf0) == 0xe0)
    {
        length = 3;
        minimum = 0x800;
        codePoint = lead & 0x0f;
    }
    else if ((lead & 0xf8) == 0xf0)
    {
        length = 4;
        minimum = 0x10000;
        codePoint = lead & 0x07;
    }
    else
        return 0;
    if (length > left)
        return 0;
    for (std::size_t i = 1; i < length; i++)
    {
        if ((text[i] & 0xc0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (text[i] & 0x3f);
    }
    if (codePoint < minimum || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
        return 0;
    return length;
}

bool isControl(std::uint32_t codePoint)
{
    return codePoint < 0x20 || (codePoint >= 0x7f && codePoint <= 0x9f);
}

void appendEscaped(std::string& out, const unsigned char* bytes, std::size_t count)
{
    static const char hex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < count; i++)
    {
        out += "\\x";
        out += hex[bytes[i] >> 4];
        out += hex[bytes[i] & 0x0f];
    }
}
} // namespace

std::string printableText(std::string_view text, std::size_t limit)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::string out;
    std::size_t characters = 0;
    std::size_t at = 0;
    while (at < size)
    {
        if (characters == limit)
        {
            out += "[...]";
            break;
        }
        std::uint32_t codePoint = 0;
        const std::size_t length = utf8Length(bytes + at, size - at, codePoint);
        if (length == 0)
        {
            // A stray byte counts as one character, shown as one escape.
            appendEscaped(out, bytes + at, 1);
            at += 1;
        }
        else
        {
            if (isControl(codePoint))
                appendEscaped(out, bytes + at, length);
            else
                out.append(text.substr(at, length));
            at += length;
        }
        characters++;
    }
    return out;
}

std::size_t printedWidth(std::string_view text)
{
    std::size_t width = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xc0) != 0x80)
            width++;
    return width;
}
} // namespace skyhum::data
