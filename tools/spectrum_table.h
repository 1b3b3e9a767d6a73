// The table `skyhum-render --print-spectrum` prints: one universe's emulated
// spectrum, for users to plot or to hold against CLASS, and readable back as
// a table data set that plays exactly as the universe does.
#pragma once

#include "core/universe_point.h"

#include <string>
#include <vector>

namespace skyhum::render
{
// `#` lines naming the universe and its seven parameters (each in its
// shortest form that reads back the same), then one line `l D_l` for each
// multipole of `spectrum` (D_l in μK², l from `first` on), each value with
// the 17 significant digits that read back to its bits.
std::string spectrumTable(const std::string& name, const core::UniversePoint& parameters,
                          const std::vector<double>& spectrum, int first);
} // namespace skyhum::render
