// A plain whitespace table: l in the first column, TT D_l in μK² in the
// second, lines starting with '#' are comments. Most scripts and the Planck
// archive's text tables have this form; the archive names the columns in a
// first line without '#' ("l Dl -dDl +dDl"), which is skipped.
#include "column_table.h"
#include "cl_formats.h"

namespace skyhum::data
{
namespace
{
// The index of the first line that may hold values: past a header line
// naming the columns, if the table starts with one.
size_t firstRowOf(const std::vector<TextLine>& lines)
{
    for (size_t i = 0; i < lines.size(); i++)
        if (!isCommentOrBlank(lines[i].text))
            return isColumnNames(lines[i].text) ? i + 1 : 0;
    return 0;
}
} // namespace

bool probeTable(std::string_view head)
{
    auto lines = splitLines(head);
    // The head may end inside a line; judge only whole ones.
    if (!lines.empty() && !lines.back().ended && lines.size() > 1)
        lines.pop_back();
    for (size_t i = firstRowOf(lines); i < lines.size(); i++)
    {
        const auto& line = lines[i];
        if (isCommentOrBlank(line.text))
            continue;
        const auto fields = splitFields(line.text);
        double value = 0.0;
        std::string problem;
        return fields.size() >= 2 && parseNumber(fields[0], value, problem) && parseNumber(fields[1], value, problem);
    }
    return false;
}

SpectrumRead readTable(std::string_view bytes, bool binned)
{
    checkIsText(bytes);
    SpectrumRead read;
    read.unit = SpectrumUnit::MicroKelvin2;
    ColumnLayout layout;
    layout.multipole = 0;
    layout.value = 1;
    layout.binned = binned;
    const auto lines = splitLines(bytes);
    readRows(lines, firstRowOf(lines), layout, read);
    return read;
}
} // namespace skyhum::data
