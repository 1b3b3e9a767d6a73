// CLASS's own output (*_cl.dat, *_cl_lensed.dat): '#' header lines, the last
// of which names the columns as "1:l 2:TT 3:EE ...". Values are
// dimensionless, l(l+1)C_l/2π, unless the header says they are in μK² (as
// with CLASS's format = camb, which also orders the columns differently).
#include "column_table.h"
#include "cl_formats.h"

#include <optional>

namespace skyhum::data
{
namespace
{
struct ClassHeader
{
    size_t line = 0; // index of the line naming the columns
    std::vector<std::string> names;
};

// "2:TT" -> "TT" when the number is `position`, which keeps the columns in
// the order their numbers give.
std::optional<std::string> columnName(std::string_view field, size_t position)
{
    const size_t colon = field.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == field.size())
        return std::nullopt;
    if (field.substr(0, colon) != std::to_string(position))
        return std::nullopt;
    return std::string(field.substr(colon + 1));
}

// The names of a "# 1:l 2:TT ..." line, or none if the line is not one.
std::optional<std::vector<std::string>> namesOf(std::string_view line)
{
    const size_t hash = line.find('#');
    if (hash == std::string_view::npos || !isCommentOrBlank(line))
        return std::nullopt;
    std::vector<std::string> names;
    for (const auto field : splitFields(line.substr(hash + 1)))
    {
        const auto name = columnName(field, names.size() + 1);
        if (!name)
            return std::nullopt;
        names.push_back(*name);
    }
    if (names.size() < 2 || names[0] != "l")
        return std::nullopt;
    return names;
}

std::optional<ClassHeader> findHeader(const std::vector<TextLine>& lines)
{
    std::optional<ClassHeader> header;
    for (size_t i = 0; i < lines.size() && isCommentOrBlank(lines[i].text); i++)
        if (auto names = namesOf(lines[i].text))
            header = ClassHeader{i, std::move(*names)};
    return header;
}
} // namespace

bool probeClass(std::string_view head)
{
    const auto lines = splitLines(head);
    return findHeader(lines).has_value();
}

SpectrumRead readClass(std::string_view bytes, const std::string& column, bool binned)
{
    checkIsText(bytes);
    const auto lines = splitLines(bytes);
    const auto header = findHeader(lines);
    if (!header)
        throw SpectrumError(0, "no CLASS header naming the columns (\"# 1:l 2:TT ...\")");

    SpectrumRead read;
    read.column = column.empty() ? "TT" : column;
    ColumnLayout layout;
    layout.multipole = 0;
    layout.width = header->names.size();
    layout.valueName = read.column;
    layout.binned = binned;
    bool found = false;
    for (size_t c = 1; c < header->names.size(); c++)
        if (header->names[c] == read.column)
        {
            layout.value = c;
            found = true;
        }
    if (!found)
        throw SpectrumError(header->line + 1, "the header names no column " + read.column);

    // CLASS says "dimensionless" in its own units and "[microK]^2" when it
    // writes CAMB's.
    read.unit = SpectrumUnit::Dimensionless;
    for (size_t i = 0; i <= header->line; i++)
        if (lines[i].text.find("microK") != std::string_view::npos || lines[i].text.find("μK") != std::string_view::npos)
            read.unit = SpectrumUnit::MicroKelvin2;

    readRows(lines, header->line + 1, layout, read);
    return read;
}
} // namespace skyhum::data
