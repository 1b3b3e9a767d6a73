// A plain whitespace table: l in the first column, TT D_l in μK² in the
// second, lines starting with '#' are comments. Most scripts and the Planck
// archive's text tables have this form.
#include "column_table.h"
#include "cl_formats.h"

namespace skyhum::data
{
bool probeTable(std::string_view head)
{
    auto lines = splitLines(head);
    // The head may end inside a line; judge only whole ones.
    if (!lines.empty() && !lines.back().ended && lines.size() > 1)
        lines.pop_back();
    for (const auto& line : lines)
    {
        if (isCommentOrBlank(line.text))
            continue;
        const auto fields = splitFields(line.text);
        double value = 0.0;
        std::string problem;
        return fields.size() >= 2 && parseNumber(fields[0], value, problem) && parseNumber(fields[1], value, problem);
    }
    return false;
}

SpectrumRead readTable(std::string_view bytes)
{
    checkIsText(bytes);
    SpectrumRead read;
    read.unit = SpectrumUnit::MicroKelvin2;
    ColumnLayout layout;
    layout.multipole = 0;
    layout.value = 1;
    readRows(splitLines(bytes), 0, layout, read);
    return read;
}
} // namespace skyhum::data
