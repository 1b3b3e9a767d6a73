#include "text_runs.h"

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
} // namespace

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
