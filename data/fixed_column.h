// The fixed-column layout of the shipped spectra: records of 52 characters
// (51 and a line feed), the value of bin k in characters 7..20 of record k.
// Shared by the lenient reader of the default set and the strict one of a
// user's set, so both find exactly the same fields.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace skyhum::data
{
class FixedColumnText
{
public:
    // Decodes the bytes (UTF-8, or UTF-16 with a byte-order mark).
    explicit FixedColumnText(std::string_view bytes);

    // Records that end in CR LF are 53 characters long; such a file is read
    // line by line instead of by position.
    bool byLine() const { return byLine_; }

    // Records whose value field is whole, at most 2999.
    int completeRecords() const { return complete_; }

    // Records present in the text (a cut last one included), past 2999 too.
    int recordsPresent() const { return present_; }

    // Characters [from, to) of record k, cut at the end of the text (and, for
    // a file read by line, at the end of the line); empty beyond it.
    std::u32string_view field(int k, size_t from, size_t to) const;

    // The decoded text.
    std::u32string_view characters() const { return text_; }

    // The characters of record k without its line end.
    std::u32string_view record(int k) const;

private:
    std::u32string text_;
    bool byLine_ = false;
    std::vector<std::pair<size_t, size_t>> lines_; // [start, end) per line, for byLine_
    int complete_ = 0;
    int present_ = 0;
};
} // namespace skyhum::data
