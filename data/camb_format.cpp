// CAMB's output (*_lensedCls.dat, *_scalCls.dat, *_totCls.dat): one header
// line "# L TT EE BB TE" or "# L TT EE TE PP TP", values l(l+1)C_l/2π in μK².
// The Planck archive's theory spectra have the same header without the '#'.
#include "column_table.h"
#include "cl_formats.h"

#include <optional>

namespace skyhum::data
{
namespace
{
// The column names of the first line when it is a CAMB header.
std::optional<std::vector<std::string>> cambHeader(const std::vector<TextLine>& lines)
{
    if (lines.empty())
        return std::nullopt;
    std::string_view line = lines.front().text;
    const size_t hash = line.find('#');
    if (hash != std::string_view::npos && isCommentOrBlank(line))
        line.remove_prefix(hash + 1);
    else if (!isColumnNames(line))
        return std::nullopt;
    std::vector<std::string> names;
    for (const auto field : splitFields(line))
        names.emplace_back(field);
    if (names.size() < 2 || names[0] != "L")
        return std::nullopt;
    return names;
}
} // namespace

// A header "# L" followed by names of CAMB's spectra; TT need not be among
// them, so that a file without it is told so rather than read as a table.
bool probeCamb(std::string_view head)
{
    static const std::string spectra[] = {"TT", "EE", "BB", "TE", "PP", "TP", "EP", "PT", "PE"};
    const auto names = cambHeader(splitLines(head));
    if (!names)
        return false;
    for (const auto& name : *names)
        for (const auto& known : spectra)
            if (name == known)
                return true;
    return false;
}

SpectrumRead readCamb(std::string_view bytes, const std::string& column, bool binned)
{
    checkIsText(bytes);
    const auto lines = splitLines(bytes);
    const auto names = cambHeader(lines);
    if (!names)
        throw SpectrumError(1, "no CAMB header naming the columns (\"# L TT EE ...\" or \"L TT EE ...\")");

    SpectrumRead read;
    read.unit = SpectrumUnit::MicroKelvin2;
    read.column = column.empty() ? "TT" : column;
    ColumnLayout layout;
    layout.multipole = 0;
    layout.width = names->size();
    layout.valueName = read.column;
    layout.binned = binned;
    bool found = false;
    for (size_t c = 1; c < names->size(); c++)
        if ((*names)[c] == read.column)
        {
            layout.value = c;
            found = true;
        }
    if (!found)
        throw SpectrumError(1, "the header names no column " + read.column);

    readRows(lines, 1, layout, read);
    return read;
}
} // namespace skyhum::data
