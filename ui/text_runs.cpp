#include "text_runs.h"

#include <string>

namespace skyhum::ui
{
namespace
{
// The length in bytes of the UTF-8 character at `at`, if it is a letter or
// digit a subscript may hold: ASCII ones, or Greek (U+0370..U+03FF, whose
// lead bytes are 0xCD..0xCF).
size_t wordCharacterAt(const std::string& text, size_t at)
{
    if (at >= text.size())
        return 0;
    const auto lead = static_cast<unsigned char>(text[at]);
    if ((lead >= '0' && lead <= '9') || (lead >= 'a' && lead <= 'z') || (lead >= 'A' && lead <= 'Z'))
        return 1;
    constexpr unsigned char firstGreekLead = 0xCD;
    constexpr unsigned char lastGreekLead = 0xCF;
    if (lead >= firstGreekLead && lead <= lastGreekLead && at + 1 < text.size())
        return 2;
    return 0;
}

// The raised sign at `at` and the ordinary character it raises, or a
// length of 0 for none. Superscript one, two and three are Latin-1
// (U+00B9, U+00B2, U+00B3); the rest lie at U+2070..U+207B.
struct RaisedSign
{
    size_t length = 0;
    const char* plain = "";
};

RaisedSign raisedSignAt(const std::string& text, size_t at)
{
    static const struct
    {
        const char* raised;
        const char* plain;
    } signs[] = {{"\u2070", "0"}, {"\u00b9", "1"}, {"\u00b2", "2"}, {"\u00b3", "3"}, {"\u2074", "4"},
                 {"\u2075", "5"}, {"\u2076", "6"}, {"\u2077", "7"}, {"\u2078", "8"}, {"\u2079", "9"},
                 {"\u207a", "+"}, {"\u207b", "\u2212"}};
    for (const auto& sign : signs)
        if (text.compare(at, std::char_traits<char>::length(sign.raised), sign.raised) == 0)
            return {std::char_traits<char>::length(sign.raised), sign.plain};
    return {};
}
} // namespace

std::vector<TextRun> paintedRuns(const std::string& utf8)
{
    std::vector<TextRun> painted;
    const auto append = [&painted](const std::string& piece, bool subscript, bool superscript) {
        if (piece.empty())
            return;
        if (painted.empty() || painted.back().subscript != subscript || painted.back().superscript != superscript)
            painted.push_back({"", subscript, superscript});
        painted.back().utf8 += piece;
    };
    for (const TextRun& run : textRuns(utf8))
    {
        if (run.subscript)
        {
            append(run.utf8, true, false);
            continue;
        }
        for (size_t at = 0; at < run.utf8.size();)
        {
            const RaisedSign sign = raisedSignAt(run.utf8, at);
            if (sign.length > 0)
            {
                append(sign.plain, false, true);
                at += sign.length;
            }
            else
            {
                append(run.utf8.substr(at, 1), false, false);
                at++;
            }
        }
    }
    return painted;
}

std::vector<TextRun> textRuns(const std::string& utf8)
{
    std::vector<TextRun> runs;
    const auto append = [&runs](const std::string& piece, bool subscript) {
        if (piece.empty())
            return;
        if (runs.empty() || runs.back().subscript != subscript)
            runs.push_back({"", subscript});
        runs.back().utf8 += piece;
    };
    size_t at = 0;
    while (at < utf8.size())
    {
        if (utf8[at] == '_' && wordCharacterAt(utf8, at + 1) > 0)
        {
            size_t end = at + 1;
            while (const size_t length = wordCharacterAt(utf8, end))
                end += length;
            append(utf8.substr(at + 1, end - at - 1), true);
            at = end;
            continue;
        }
        const size_t next = utf8.find('_', at + 1);
        const size_t end = next == std::string::npos ? utf8.size() : next;
        append(utf8.substr(at, end - at), false);
        at = end;
    }
    return runs;
}
} // namespace skyhum::ui
