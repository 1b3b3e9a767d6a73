// The whitespace-table layout read into an engine, for the reader tests.
#include "whitespace_tables.h"

#include "data/file_bytes.h"
#include "data/manifest.h"
#include "data/text_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

namespace skyhum_test
{
namespace
{
// The reader's bound: 2999 lines of a few columns are far shorter; anything
// past it is no spectrum this reader can use.
constexpr size_t wholeTableLimit = size_t{16} << 20;

bool isBlank(char32_t c)
{
    return c == ' ' || c == '\t';
}

bool isSpace(char32_t c)
{
    return isBlank(c) || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Field starting at or after pos within line: blanks and tabs skipped, then
// the characters up to the next blank, tab or the end of the line.
std::u32string_view nextField(std::u32string_view line, size_t& pos)
{
    while (pos < line.size() && isBlank(line[pos]))
        pos++;
    const size_t start = pos;
    while (pos < line.size() && !isBlank(line[pos]) && line[pos] != U'\n')
        pos++;
    return line.substr(start, pos - start);
}

// The leading integer of a field: white space skipped, an optional minus
// sign, decimal digits; 0 when there are no digits. Values beyond the int
// range saturate at its ends.
int leadingInteger(std::u32string_view field)
{
    size_t i = 0;
    while (i < field.size() && isSpace(field[i]))
        i++;
    const bool negative = i < field.size() && field[i] == '-';
    if (negative)
        i++;
    long long value = 0;
    const long long limit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    while (i < field.size() && field[i] >= '0' && field[i] <= '9')
        value = std::min(value * 10 + static_cast<long long>(field[i++] - '0'), limit);
    if (negative)
        return static_cast<int>(-value);
    return static_cast<int>(value < limit ? value : limit - 1);
}

// The decoded text of a slot's file; empty, with a line on stderr, when it
// cannot be read.
std::u32string tableText(const std::filesystem::path& path)
{
    std::u32string text;
    const skyhum::data::FileBytes file = skyhum::data::readFileBytes(path, wholeTableLimit);
    if (!file.problem.empty())
    {
        std::fprintf(stderr, "skyhum: cannot read spectrum file %s\n", path.string().c_str());
        return text;
    }
    if (file.truncated)
        std::fprintf(stderr, "skyhum: spectrum file %s is larger than %zu bytes; only its first %zu bytes are read\n",
                     path.string().c_str(), wholeTableLimit, wholeTableLimit);
    skyhum::decodeText(file.bytes, text);
    return text;
}
} // namespace

void readWhitespaceSpectra(skyhum::engine::Engine& engine, skyhum::engine::PhaseGenerator& phases,
                           const std::filesystem::path& folder)
{
    using skyhum::engine::binCount;
    for (int m = 0; m < skyhum::engine::modelCount; m++)
    {
        const std::u32string text = tableText(folder / (skyhum::data::slotName(m) + ".dat"));
        fftw_complex* const spectrum = engine.modelSpectrum(m);
        size_t pos = 0;
        for (int lines = 0; lines < binCount && pos < text.size(); lines++)
        {
            // A line runs up to and including its line feed; the last line
            // may end at the end of the text instead.
            const size_t feed = text.find(U'\n', pos);
            const size_t end = feed == std::u32string::npos ? text.size() : feed + 1;
            const std::u32string_view line = std::u32string_view(text).substr(pos, end - pos);
            pos = end;

            size_t at = 0;
            const int bin = leadingInteger(nextField(line, at));
            const double value = skyhum::leadingDecimal(nextField(line, at));
            const double phase = phases.nextPhase();
            if (bin >= 0 && bin < binCount)
            {
                spectrum[bin][0] = value * std::cos(phase);
                spectrum[bin][1] = value * std::sin(phase);
            }
        }
    }
    for (int m = 0; m < skyhum::engine::modelCount; m++)
    {
        std::printf("read file %d\n", m);
        std::fflush(stdout);
    }
}
} // namespace skyhum_test
