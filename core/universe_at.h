// Where the universe view's knobs open: at the universe the set plays where
// the panel stands, so that U turns what is heard rather than some other
// universe. A computed set knows its points from its text; a set of files
// knows them only when its labels name two knobs of one box, as the shipped
// set's do ("Ω_Λ = 0.7" for a configuration, "Ω_b/Ω_m = 0.16" for a
// variant), and then everything its labels leave out is the box's default
// (for the shipped set: flat, as its manifest's name says).
#pragma once

#include "universe_description.h"

#include "data/data_set.h"
#include "universe_point.h"

#include <optional>

namespace skyhum::core
{
// The universe `set` plays at `configuration` (1..5) and `position` (0..2):
// for a set computed from `computedFrom`, its point there; for a set whose
// labels name knobs, the box's default point with those knobs at the
// configuration's value and at the variants' values; none for any other set
// (a measured sky, a set without such labels). Between two variants the
// variants' value is taken linearly between theirs.
std::optional<UniversePoint> universeAt(const data::DataSet& set, const std::optional<UniverseDescription>& computedFrom,
                                        int configuration, double position);
} // namespace skyhum::core
