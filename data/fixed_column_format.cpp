// The fixed-column format: its layout, its probe, and the strict reader a
// user's data set goes through (the default set keeps the lenient reader in
// model_files.cpp, which reads the same fields).
#include "fixed_column.h"

#include "column_table.h"
#include "cl_formats.h"
#include "text_numbers.h"

#include <algorithm>

namespace skyhum::data
{
namespace
{
// Reads spectra stored as fixed-width records, finding fields by character position instead of by
// separators. FixedColumnText decodes the bytes once and settles how record k is found: by line
// when the first line ends in CR LF, otherwise at k times the record length. The probe judges a
// file by its start, while readFixedColumn checks each record it reads and throws SpectrumError at
// the first fault. Counted from 0, the multipole stands in characters 0 to 6 and the value in 7 to
// 20.
constexpr size_t recordLength = 52;
constexpr int recordsRead = spectrumBins;

// Clips [from, to) to the text: of 60 characters, cut(text, 52, 104) gives the last 8. The early
// return matters because substr throws when it starts past the end. `from` must not exceed `to`,
// or the unsigned length would wrap.
std::u32string_view cut(std::u32string_view text, size_t from, size_t to)
{
    if (from >= text.size())
        return {};
    return text.substr(from, std::min(to, text.size()) - from);
}

// The field as ASCII text, surrounding blanks dropped; non-ASCII characters
// become '?', so that they make the field no number.
std::string trimmed(std::u32string_view field)
{
    std::string out;
    for (const char32_t c : field)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    // Only spaces are dropped; a tab stays in the result.
    const size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}
} // namespace

FixedColumnText::FixedColumnText(std::string_view bytes)
{
    skyhum::decodeText(bytes, text_);

    const size_t firstFeed = text_.find(U'\n');
    // The first line decides for the whole text. The test for firstFeed > 0 keeps a text that
    // opens with a line feed from reading before its start.
    byLine_ = firstFeed != std::u32string::npos && firstFeed > 0 && text_[firstFeed - 1] == U'\r';
    if (byLine_)
    {
        size_t pos = 0;
        while (pos < text_.size())
        {
            const size_t feed = text_.find(U'\n', pos);
            size_t end = feed == std::u32string::npos ? text_.size() : feed;
            const size_t next = feed == std::u32string::npos ? text_.size() : feed + 1;
            // The carriage return is removed per line, so a line ending in a bare line feed keeps
            // its full length. Testing end > pos stops an empty line from looking at the character
            // before it.
            if (end > pos && text_[end - 1] == U'\r')
                end--;
            lines_.emplace_back(pos, end);
            pos = next;
        }
        present_ = static_cast<int>(lines_.size());
        // A line needs 21 characters for its value field to be whole, as that field ends at
        // character 20.
        for (int k = 0; k < std::min(present_, recordsRead); k++)
            if (lines_[static_cast<size_t>(k)].second - lines_[static_cast<size_t>(k)].first >= 21)
                complete_ = k + 1;
    }
    else
    {
        // Rounds up, so that a cut last record counts: 52 characters are one record, 53 are two.
        present_ = static_cast<int>((text_.size() + recordLength - 1) / recordLength);
        // Record k is complete once the text reaches 52 * k + 21 characters: 72 give one record,
        // 73 give two. Shorter texts are handled first because the unsigned subtraction would
        // wrap.
        complete_ = text_.size() < 21 ? 0 : static_cast<int>(std::min<size_t>((text_.size() - 21) / recordLength + 1, recordsRead));
    }
}

std::u32string_view FixedColumnText::record(int k) const
{
    if (byLine_)
    {
        if (k >= present_)
            return {};
        const auto [start, end] = lines_[static_cast<size_t>(k)];
        return std::u32string_view(text_).substr(start, end - start);
    }
    auto whole = cut(text_, recordLength * static_cast<size_t>(k), recordLength * static_cast<size_t>(k + 1));
    // Only a line feed in the last place of the window is removed; one further forward stays in
    // the record.
    if (!whole.empty() && whole.back() == U'\n')
        whole.remove_suffix(1);
    return whole;
}

std::u32string_view FixedColumnText::field(int k, size_t from, size_t to) const
{
    // Cutting the record, not the text, keeps a short line from lending characters of the next
    // one. By position there is no such stop, which is why the strict reader checks the record
    // length first.
    if (byLine_)
        return cut(record(k), from, to);
    const size_t start = recordLength * static_cast<size_t>(k);
    return cut(text_, start + from, start + to);
}

bool probeFixedColumn(std::string_view head)
{
    // A UTF-16 byte-order mark, in either byte order, is accepted at once without looking at the
    // first record.
    if (head.size() >= 2 && ((head[0] == '\xFF' && head[1] == '\xFE') || (head[0] == '\xFE' && head[1] == '\xFF')))
        return true;
    const FixedColumnText text(head);
    const std::u32string_view first = text.record(0);
    if (first.size() != 51)
        return false;
    const std::string multipole = trimmed(text.field(0, 0, 7));
    double value = 0.0;
    std::string problem;
    // The multipole must be digits only, so a sign or a decimal point there fails the probe.
    return !multipole.empty() && multipole.find_first_not_of("0123456789") == std::string::npos &&
           parseNumber(trimmed(text.field(0, 7, 21)), value, problem);
}

namespace
{
// Record k must be one line of 51 characters: anything else shifts every
// later record and would read other columns or other lines.
void checkRecordLength(const FixedColumnText& text, std::u32string_view bytes, int k)
{
    const int line = k + 1;
    const bool last = k + 1 == text.recordsPresent();
    size_t length = 0;
    bool ended = true;
    if (text.byLine())
    {
        length = text.record(k).size();
        ended = !last || (bytes.size() > 0 && bytes.back() == U'\n');
    }
    else
    {
        // The window holds the record and its line feed. A good record has the feed at index 51; a
        // feed at index 30 means a line of 30 characters, and no feed at all leaves the window's
        // own size as the length.
        const auto raw = cut(bytes, recordLength * static_cast<size_t>(k), recordLength * static_cast<size_t>(k + 1));
        const size_t feed = raw.find(U'\n');
        length = feed == std::u32string_view::npos ? raw.size() : feed;
        ended = feed != std::u32string_view::npos;
    }
    // A last record of 51 characters without a line end passes here too.
    if (length == 51)
        return;
    if (last && !ended && length < 51)
        throw SpectrumError(line, "the last record is cut short (" + std::to_string(length) + " of 51 characters)");
    throw SpectrumError(line, "the line has " + std::to_string(length) +
                                  " characters; fixed-column records have 51 and a line end");
}
} // namespace

SpectrumRead readFixedColumn(std::string_view bytes)
{
    if (bytes.empty())
        throw SpectrumError(0, "the file is empty");
    const FixedColumnText text(bytes);
    // A byte-order mark alone holds no record either.
    if (text.recordsPresent() == 0)
        throw SpectrumError(0, "the file is empty");
    SpectrumRead read;
    read.unit = SpectrumUnit::MicroKelvin2;
    const int records = std::min(text.recordsPresent(), recordsRead);
    for (int k = 0; k < records; k++)
    {
        const int line = k + 1;
        // Must come before the fields are taken, since one record of another length would move the
        // fields of those after it.
        checkRecordLength(text, text.characters(), k);
        const std::string multipole = trimmed(text.field(k, 0, 7));
        // Compared as text, so "007" is refused for 7. This ties record k to bin k: a skipped or
        // repeated multipole stops the reading at its line.
        if (multipole != std::to_string(k))
            throw SpectrumError(line, "characters 1-7 should hold the multipole " + std::to_string(k) + ", not '" +
                                          multipole + "'");
        double value = 0.0;
        std::string problem;
        if (!parseNumber(trimmed(text.field(k, 7, 21)), value, problem))
            throw SpectrumError(line, "the value in characters 8-21, " + problem);
        read.values[static_cast<size_t>(k)] = value;
        read.lineOfBin[static_cast<size_t>(k)] = line;
    }
    read.lowest = 0;
    read.highest = text.recordsPresent() - 1;
    return read;
}
} // namespace skyhum::data
