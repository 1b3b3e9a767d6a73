// The row reader shared by the CLASS, CAMB and plain-table formats.
#include "column_table.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace skyhum::data
{
namespace
{
// Cuts a text into lines and fields and turns the rows into multipoles with their values. The
// fields are views into the caller's bytes, so those bytes must outlive them. readRows ties the
// parts together: it splits each row, has parseMultipole and parseNumber check its two columns,
// and stores plain rows directly or collects binned ones for interpolateBins. A fault ends the
// read with a SpectrumError whose line is 0 when it belongs to no single row.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A multipole as messages show it: whole ones as integers.
std::string numberText(double l)
{
    // The zero fraction is dropped, so 5.0 shows as "5", while a bin centre such as 5.5 goes
    // through %g below.
    if (l == std::floor(l))
        return std::to_string(static_cast<long long>(l));
    char text[32];
    std::snprintf(text, sizeof text, "%g", l);
    return text;
}

// Makes a field fit for a one-line message: at most 40 bytes are shown, "..." marks a longer
// field, and control characters become '?' so that they cannot break the line.
std::string quoted(std::string_view field)
{
    constexpr size_t shown = 40;
    std::string out = "'";
    for (const char c : field.substr(0, shown))
        out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return out + (field.size() > shown ? "...'" : "'");
}

// "nan", "inf", "-Infinity", "NaN(0x1)": what C and Python print for
// values that are not finite.
bool isNonFinite(std::string_view text)
{
    // One sign is dropped first, so that "-inf" compares equal to "inf". The answer only picks the
    // wording of parseNumber's message; the field is refused either way.
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
        text.remove_prefix(1);
    std::string lower;
    for (const char c : text)
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == "nan" || lower == "inf" || lower == "infinity" || lower.rfind("nan(", 0) == 0;
}

// The l of a row, not negative: a bin centre in a binned table, else a
// whole number, as digits or with a zero fraction as numpy's savetxt writes
// it ("2.000000000000000000e+00").
double parseMultipole(std::string_view field, bool binned)
{
    double value = 0.0;
    std::string problem;
    if (!parseNumber(field, value, problem))
        throw SpectrumError(0, "the multipole " + quoted(field) + " is not a number");
    if (value < 0.0)
        throw SpectrumError(0, "the multipole " + quoted(field) + " is negative");
    if (!binned && value != std::floor(value))
        throw SpectrumError(0, "the multipole " + quoted(field) +
                                   " is not a whole number (for a table of bins, say \"binned\": true for this file "
                                   "in skyhum-data.json)");
    // The cap keeps the later casts to int in range. It lies far above the stored bins, so no
    // value that would be kept is changed.
    return std::min(value, 1e9);
}

// One row of a binned table.
struct BinCentre
{
    double l;
    double value;
    int line;
};

// The bin centres' values, linearly interpolated onto every whole
// multipole from the first centre to the last; those outside stay 0.
void interpolateBins(const std::vector<BinCentre>& bins, SpectrumRead& read)
{
    // Rounding inwards keeps to multipoles the centres enclose: centres from 2.5 to 10.5 give 3 to
    // 10. A single centre at 2.5 gives lowest 3 and highest 2, so the loop does not run.
    read.lowest = static_cast<int>(std::ceil(bins.front().l));
    read.highest = static_cast<int>(std::floor(bins.back().l));
    size_t next = 0; // the first centre at or above l
    for (int l = read.lowest; l <= std::min(read.highest, spectrumBins - 1); l++)
    {
        // Both l and the centres rise, so `next` never moves back. It cannot run past the end
        // either, since l is at most the last centre.
        while (bins[next].l < l)
            next++;
        const BinCentre& above = bins[next];
        // If l is exactly the first centre there is none below it; `above` then stands for both,
        // the span is 0 and its value is taken unchanged.
        const BinCentre& below = next > 0 ? bins[next - 1] : above;
        const double span = above.l - below.l;
        // With centres 2.5 (value 10) and 4.5 (value 30), l = 3 gives at = 0.5 / 2 = 0.25 and the
        // value 10 + 20 * 0.25 = 15.
        const double at = span > 0.0 ? (l - below.l) / span : 0.0;
        read.values[static_cast<size_t>(l)] = below.value + (above.value - below.value) * at;
        // A later complaint about this multipole needs a line to name, so it gets the nearer
        // centre's; halfway between, the upper one's.
        read.lineOfBin[static_cast<size_t>(l)] = at < 0.5 ? below.line : above.line;
    }
}
} // namespace

std::vector<TextLine> splitLines(std::string_view bytes)
{
    std::vector<TextLine> lines;
    size_t pos = 0;
    int number = 1;
    // A final line feed opens no extra empty line: "a\nb\n" gives two lines, both ended, and
    // "a\nb" gives the same two with the second not ended.
    while (pos < bytes.size())
    {
        const size_t feed = bytes.find('\n', pos);
        const bool ended = feed != std::string_view::npos;
        size_t end = ended ? feed : bytes.size();
        const size_t next = ended ? feed + 1 : bytes.size();
        if (end > pos && bytes[end - 1] == '\r')
            end--;
        lines.push_back({bytes.substr(pos, end - pos), number++, ended});
        pos = next;
    }
    return lines;
}

std::vector<std::string_view> splitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t pos = 0;
    while (pos < line.size())
    {
        while (pos < line.size() && isBlank(line[pos]))
            pos++;
        const size_t start = pos;
        while (pos < line.size() && !isBlank(line[pos]))
            pos++;
        // Blanks at the end of the line leave an empty stretch here, which is no field.
        if (pos > start)
            fields.push_back(line.substr(start, pos - start));
    }
    return fields;
}

bool isCommentOrBlank(std::string_view line)
{
    size_t pos = 0;
    while (pos < line.size() && isBlank(line[pos]))
        pos++;
    return pos == line.size() || line[pos] == '#';
}

bool isColumnNames(std::string_view line)
{
    const auto fields = splitFields(line);
    if (fields.empty())
        return false;
    std::string_view first = fields.front();
    // Handles both "# l TT", where the '#' is a field of its own, and "#l TT", where it is stuck
    // to the name.
    if (first == "#" && fields.size() > 1)
        first = fields[1];
    else if (!first.empty() && first.front() == '#')
        first.remove_prefix(1);
    return first == "l" || first == "L";
}

bool parseNumber(std::string_view field, double& value, std::string& problem)
{
    // strtod alone would also take hexadecimal numbers, "nan" and "inf" and
    // stop at a stray character; only plain decimal numbers are values here.
    const std::string text(field);
    // Tracks whether a digit was seen, since signs, points and exponents alone, as in "-" or ".",
    // pass the character check.
    bool digits = false;
    for (const char c : text)
    {
        const bool allowed = (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E';
        if (!allowed)
        {
            problem = quoted(field) + (isNonFinite(text) ? " is not a finite number" : " is not a number");
            return false;
        }
        digits = digits || (c >= '0' && c <= '9');
    }
    // A fixed C locale keeps '.' as the decimal point whatever locale the program runs in. It is
    // made once, on the first call, and kept.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    char* end = nullptr;
    value = strtod_l(text.c_str(), &end, cLocale);
    // The conversion must use up the whole field: "1e" or "1-2" has only allowed characters, but
    // strtod_l stops after the 1.
    if (!digits || text.empty() || end != text.c_str() + text.size())
    {
        problem = quoted(field) + " is not a number";
        return false;
    }
    // An overflowing number such as "1e999" comes back as infinity.
    if (!std::isfinite(value))
    {
        problem = quoted(field) + " is too large for a number";
        return false;
    }
    return true;
}

void checkIsText(std::string_view bytes)
{
    if (bytes.find('\0') != std::string_view::npos)
        throw SpectrumError(0, "not a text file (it holds NUL bytes)");
}

void readRows(const std::vector<TextLine>& lines, size_t firstRow, const ColumnLayout& layout, SpectrumRead& read)
{
    // The fewest fields that make both columns reachable: with l in column 0 and the value in
    // column 3, a row needs 4.
    const size_t needed = std::max(layout.multipole, layout.value) + 1;
    // Below every multipole that parseMultipole lets through, so a first row with l = 0 counts as
    // rising.
    double previous = -1.0;
    bool any = false;
    std::vector<BinCentre> bins;
    // Without a header, the first row says how many columns a row has, so
    // that a last line cut short can be told from a whole one.
    size_t width = layout.width;
    for (size_t i = firstRow; i < lines.size(); i++)
    {
        const TextLine& line = lines[i];
        if (isCommentOrBlank(line.text))
            continue;
        const auto fields = splitFields(line.text);
        const bool last = i + 1 == lines.size();
        if (width == 0)
            width = fields.size();
        // A row that is shorter than the width but still reaches both columns is refused only when
        // it is the last and lacks its line end: with width 5, an unended last row of 3 fields is
        // taken as cut short.
        const bool tooFew = fields.size() < needed || fields.size() < width;
        if (tooFew && last && !line.ended)
            throw SpectrumError(line.number, "the last line is cut short (" + std::to_string(fields.size()) +
                                                 " columns, no line end)");
        if (fields.size() < needed)
            throw SpectrumError(line.number, "the line has " + std::to_string(fields.size()) + " columns, the " +
                                                 layout.valueName + " column is column " +
                                                 std::to_string(layout.value + 1));

        double l = 0.0;
        try
        {
            l = parseMultipole(fields[layout.multipole], layout.binned);
        }
        catch (const SpectrumError& error)
        {
            throw SpectrumError(line.number, error.what());
        }
        // Strictly rising l means that no bin is written twice and that interpolateBins never
        // meets two equal centres.
        if (l == previous)
            throw SpectrumError(line.number, "multipole l = " + numberText(l) + " is repeated");
        if (l < previous)
            throw SpectrumError(line.number, "multipole l = " + numberText(l) + " follows l = " +
                                                 numberText(previous) + " (the rows must rise in l)");
        previous = l;

        double value = 0.0;
        std::string problem;
        if (!parseNumber(fields[layout.value], value, problem))
            throw SpectrumError(line.number, layout.valueName + " value " + problem);

        // Bins are only collected here, as interpolation needs the neighbour on each side; `any`
        // stays false for them, hence the two-part test after the loop.
        if (layout.binned)
        {
            bins.push_back({l, value, line.number});
            continue;
        }
        if (!any)
            read.lowest = static_cast<int>(l);
        // Updated for rows beyond the stored bins too, so `highest` is the file's own last
        // multipole and may exceed the last index of `values`.
        read.highest = static_cast<int>(l);
        any = true;
        if (l < spectrumBins)
        {
            read.values[static_cast<size_t>(l)] = value;
            read.lineOfBin[static_cast<size_t>(l)] = line.number;
        }
    }
    if (!any && bins.empty())
        throw SpectrumError(0, "no rows of values (only comments or blank lines)");
    if (!bins.empty())
        interpolateBins(bins, read);
}
} // namespace skyhum::data
