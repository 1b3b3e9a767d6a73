// What a model or a slider position is called, in words built from the
// set's labels.
#pragma once

#include "data_set.h"

#include <string>
#include <vector>

namespace skyhum::data
{
// What is sounding, for the panel and the tool: model m's labels
// ("Ω_Λ = 0.7 · Ω_b/Ω_m = 0.16"), and those of a configuration at a position
// 0..2 between its variants ("Ω_Λ = 0.7 · Ω_b/Ω_m between 0.16 and 0.24").
// A slot with a label of its own is called by it alone, and a position next
// to it lies between two whole labels. Empty when the set gives no labels.
std::string modelLabel(const DataSet& set, int model);
std::string positionLabel(const DataSet& set, int configuration, double position);
// The same, followed by " · closest to our universe" when the position
// stands exactly on the model the manifest names so: what a class is told.
std::string modelInWords(const DataSet& set, int configuration, double position);
// The configuration's label, and for the configuration that holds the model
// closest to our universe, which variant that is:
// "Ω_Λ = 0.7 (with Ω_b/Ω_m = 0.16: closest to our universe)".
std::string configurationInWords(const DataSet& set, int configuration);
} // namespace skyhum::data
