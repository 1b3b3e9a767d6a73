// The table `skyhum-render --list` prints: what a set holds, slot by slot,
// so that a user can see how each file was read before rendering it.
#include "set_listing.h"

#include "cl_file.h"
#include "manifest.h"
#include "model_labels.h"
#include "printable_text.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace skyhum::data
{
namespace
{
// The width of a column: its heading's, or its widest entry's.
std::string padded(const std::string& text, size_t width)
{
    const size_t printed = printedWidth(text);
    return printed >= width ? text : text + std::string(width - printed, ' ');
}
} // namespace

std::vector<std::string> listingLines(const DataSet& set)
{
    struct Row
    {
        std::array<std::string, 5> columns; // slot, file, format, l, unit
        std::string label;
    };
    std::vector<Row> rows;
    rows.push_back({{"slot", "file", "format", "l", "unit"}, "label"});
    for (int m = 0; m < engine::modelCount; m++)
    {
        const DataSetFile& file = set.files[static_cast<size_t>(m)];
        const std::string range = file.lowest < 0 ? "-" : std::to_string(file.lowest) + ".." + std::to_string(file.highest);
        auto named = file.path.lexically_relative(set.folder);
        if (named.empty())
            named = file.path.filename();
        // A spectrum computed rather than read has no file.
        const std::string fileName = file.path.empty() ? "-" : printableText(named.string());
        rows.push_back({{slotName(m), fileName, formatName(file.format), range, unitName(file.unit)},
                        printableText(modelLabel(set, m))});
    }
    // The widths the listing has always had, widened for longer entries.
    std::array<size_t, 5> widths{10, 32, 6, 11, 13};
    for (const Row& row : rows)
        for (size_t c = 0; c < widths.size(); c++)
            widths[c] = std::max(widths[c], printedWidth(row.columns[c]));

    std::vector<std::string> lines;
    char heading[64];
    std::snprintf(heading, sizeof heading, "%g", set.tCmb);
    const std::string from = set.folder.empty() ? "computed by the emulator" : printableText(set.folder.string());
    lines.push_back("set: " + printableText(set.name) + " (" + from + "), T_cmb = " + heading + " K");
    for (const Row& row : rows)
    {
        std::string line;
        for (size_t c = 0; c < widths.size(); c++)
            line += padded(row.columns[c], widths[c]) + " ";
        lines.push_back(line + row.label);
    }
    return lines;
}
} // namespace skyhum::data
