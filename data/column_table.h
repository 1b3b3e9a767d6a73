// Reading the rows of a whitespace-separated table of multipoles, as CLASS,
// CAMB and plain tables write them, with every check a user's file needs.
#pragma once

#include "cl_file.h"

#include <string>
#include <string_view>
#include <vector>

namespace skyhum::data
{
// One line of a text, without its line end, and its 1-based number.
struct TextLine
{
    std::string_view text;
    int number = 0;
    bool ended = false; // followed by a line feed
};

// The lines of a text; a CR before the line feed belongs to the line end.
std::vector<TextLine> splitLines(std::string_view bytes);

// Blank- and tab-separated fields of a line.
std::vector<std::string_view> splitFields(std::string_view line);

// A comment line (first non-blank character '#') or a blank one.
bool isCommentOrBlank(std::string_view line);

// Whether the line names columns instead of holding values: its first field
// is "l" or "L" (as in "l Dl -dDl +dDl" or "L TT TE EE"), with or without a
// leading '#'. Archives write such a header without the '#'.
bool isColumnNames(std::string_view line);

// The whole field as a decimal number in the C locale's form. A failure
// leaves `problem` saying what is wrong with the field.
bool parseNumber(std::string_view field, double& value, std::string& problem);

// Refuses bytes that are not text: a NUL byte, as in any binary file or a
// UTF-16 one.
void checkIsText(std::string_view bytes);

// Where the columns stand in the rows of a table.
struct ColumnLayout
{
    size_t multipole = 0; // index of the l column
    size_t value = 1;     // index of the column played
    size_t width = 0;     // columns a full row has; 0 when no header says
    std::string valueName = "TT";
    bool binned = false;  // l values are bin centres, not whole multipoles
};

// Reads every row (non-comment, non-blank line) from line `firstRow` on:
// l must be a whole number, not negative, rising from row to row; the value a
// finite number. Rows above l = 2998 are checked but not stored. A binned
// table's l may be any number, rising; its values are interpolated linearly
// onto the whole multipoles between its first and last bin centre.
void readRows(const std::vector<TextLine>& lines, size_t firstRow, const ColumnLayout& layout, SpectrumRead& read);
} // namespace skyhum::data
