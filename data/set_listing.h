// The table `skyhum-render --list` prints for a set.
#pragma once

#include "data_set.h"

#include <string>
#include <vector>

namespace skyhum::data
{
// One line per slot for `skyhum-render --list`: slot, file (as the set names
// it, relative to its folder), format, l range, unit and label, after a line
// naming the set. Columns are as wide as their widest entry, at least as
// wide as their headings need; texts are escaped for the terminal.
std::vector<std::string> listingLines(const DataSet& set);
} // namespace skyhum::data
