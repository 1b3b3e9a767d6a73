// Warnings about a set that is played all the same.
#pragma once

#include "data_set.h"

#include <string>
#include <vector>

namespace skyhum::data
{
// A warning for each model whose largest magnitude is more than
// `loudnessRatioLimit` times the median of the fifteen models' largest (or
// less than its inverse): the loops are normalised together, so one model
// far louder silences the others, which most often means a unit mix-up.
constexpr double loudnessRatioLimit = 100.0;
std::vector<std::string> loudnessWarnings(const DataSet& set);
} // namespace skyhum::data
