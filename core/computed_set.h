// A data set that no file holds: the fifteen spectra of a universe
// description, computed by its box's emulator. Once made it is a data set like
// any other (values in μK² on the engine's bins, labels per configuration
// and variant), so that it plays, renders, lists and draws exactly as a
// folder holding the same numbers would.
#pragma once

#include "universe_description.h"
#include "universe_emulators.h"
#include "universe_point.h"

#include "data/data_set.h"

#include <optional>
#include <string>
#include <string_view>

namespace skyhum::core
{
// The set of `description`, named `name`. A point is fifteen copies of one
// universe, played on its box's fixed full scale.
data::DataSet computedSet(const UniverseDescription& description, const std::string& name,
                          UniverseEmulators& emulators);

// What a universe's text plays: its set, and the point it is when it is
// one universe (no axes), where its knobs start.
struct ComputedUniverse
{
    data::DataSet set;
    std::optional<UniversePoint> universePoint;
};

// The one way from a universe's text, as --universe and /skyhum/universe
// take it, to what plays: read (throws UniverseError with its one line),
// named by universeName, computed.
ComputedUniverse computeUniverse(std::string_view text, UniverseEmulators& emulators);
} // namespace skyhum::core
