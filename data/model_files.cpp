// The shipped set's readers: the lenient fixed-column reader the program has
// always played its spectra with, and the whitespace-table reader kept
// beside it. Both only read: they hand back values, and the engine gives
// them their phases.
#include "data_set.h"

#include "file_bytes.h"
#include "fixed_column.h"
#include "text_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace skyhum::data
{
namespace
{
// The whitespace reader's bound: 2999 lines of a few columns are far
// shorter; anything past it is no spectrum this reader can use.
constexpr size_t wholeTableLimit = size_t{16} << 20;

// One line on stderr for a file that cannot be read, naming the places
// looked in when the default data set was found in none of them.
void reportUnreadable(const std::filesystem::path& path, const std::string& placesLookedIn)
{
    if (placesLookedIn.empty())
        std::fprintf(stderr, "skyhum: cannot read spectrum file %s\n", path.string().c_str());
    else
        std::fprintf(stderr, "skyhum: cannot read spectrum file %s: looked in %s\n",
                     path.filename().string().c_str(), placesLookedIn.c_str());
}

// One file's values, read as the shipped layout is read: the leading number
// of each value field, 0 where there is none. A file of CR LF records is read
// by line. What would leave the model silent or partial without a word is
// said on stderr: a missing file, a short one, and values too large to sound
// (which would overflow the synthesis), after which the model is silent.
std::vector<double> readFixedColumnValues(const std::filesystem::path& path, const std::string& placesLookedIn)
{
    std::vector<double> values(spectrumBins, 0.0);
    const auto file = readFileBytes(path, fixedColumnByteLimit);
    if (!file.problem.empty())
    {
        reportUnreadable(path, placesLookedIn);
        return values;
    }
    if (file.truncated)
        std::fprintf(stderr,
                     "skyhum: spectrum file %s is larger than %zu bytes; only its first 2999 records are read\n",
                     path.string().c_str(), fixedColumnByteLimit);

    const FixedColumnText text(file.bytes);
    for (int k = 0; k < spectrumBins; k++)
        values[static_cast<size_t>(k)] = leadingDecimal(text.field(k, 7, 21));

    if (text.completeRecords() < spectrumBins)
        std::fprintf(stderr, "skyhum: spectrum file %s holds %d of 2999 records; the bins after them are silent\n",
                     path.string().c_str(), text.completeRecords());

    for (int k = 0; k < spectrumBins; k++)
        if (!(std::fabs(values[static_cast<size_t>(k)]) <= largestAmplitude))
        {
            std::fprintf(stderr,
                         "skyhum: spectrum file %s: the value %g of record %d is too large to sound; the model is "
                         "silent\n",
                         path.string().c_str(), values[static_cast<size_t>(k)], k);
            std::fill(values.begin(), values.end(), 0.0);
            break;
        }
    return values;
}

// Characters [start, end) of text, cut at its end.
std::u32string_view slice(const std::u32string& text, size_t start, size_t end)
{
    if (start >= text.size())
        return {};
    return std::u32string_view(text).substr(start, std::min(end, text.size()) - start);
}

bool isBlank(char32_t c)
{
    return c == ' ' || c == '\t';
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
} // namespace

std::filesystem::path slotFile(const std::filesystem::path& folder, int model)
{
    return folder / (slotName(model) + ".dat");
}

std::filesystem::path firstUnreadableFile(const std::filesystem::path& folder)
{
    for (int m = 0; m < 15; m++)
    {
        const auto file = folder / (slotName(m) + ".dat");
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error) || !std::ifstream(file).is_open())
            return file;
    }
    return {};
}

DataSet readDefaultDataSet(const std::filesystem::path& folder, const std::string& placesLookedIn)
{
    DataSet set = describeDefaultDataSet(folder);
    for (int m = 0; m < 15; m++)
    {
        DataSetFile& file = set.files[static_cast<size_t>(m)];
        file.values = readFixedColumnValues(file.path, placesLookedIn);
    }
    return set;
}

std::array<TableLines, 15> readWhitespaceTables(const std::filesystem::path& folder)
{
    std::array<TableLines, 15> tables;
    std::u32string text;
    for (int m = 0; m < 15; m++)
    {
        const auto path = slotFile(folder, m);
        text.clear();
        FileBytes file = readFileBytes(path, wholeTableLimit);
        if (!file.problem.empty())
            reportUnreadable(path, {});
        else
        {
            if (file.truncated)
                std::fprintf(stderr,
                             "skyhum: spectrum file %s is larger than %zu bytes; only its first %zu bytes are read\n",
                             path.string().c_str(), wholeTableLimit, wholeTableLimit);
            decodeText(file.bytes, text);
        }

        TableLines& lines = tables[static_cast<size_t>(m)];
        size_t pos = 0;
        while (static_cast<int>(lines.size()) < spectrumBins && pos < text.size())
        {
            // A line runs up to and including its line feed; the last line
            // may end at the end of the text instead.
            const size_t feed = text.find(U'\n', pos);
            const size_t end = feed == std::u32string::npos ? text.size() : feed + 1;
            const std::u32string_view line = slice(text, pos, end);
            pos = end;

            size_t at = 0;
            const int n = leadingInteger(nextField(line, at));
            const double value = leadingDecimal(nextField(line, at));
            lines.emplace_back(n, value);
        }
    }
    return tables;
}
} // namespace skyhum::data
