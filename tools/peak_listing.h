// What `skyhum-render --peaks` prints: a set's peak table after the
// program's start-up analysis.
#pragma once

#include "data/data_set.h"

#include <string>

namespace skyhum::render
{
// The peak table of `set` after the start-up analysis. The shipped set's is
// the text the program prints; a user's set's comes under the set's name
// and each model's line ("model 4, conf2_med (measured): label"), which
// marks the models whose peaks were found as a measured spectrum's. The
// caller writes it out in one piece, so that a failed write is seen with
// its reason.
std::string peakTable(const data::DataSet& set);
} // namespace skyhum::render
