// The tables the page builds its widgets from, as JSON: the controls and the
// universe knobs as core/ declares them, and the engine's sizes, so that the
// page's script writes none of their numbers again.
#pragma once

#include <string>

namespace skyhum::web
{
std::string tablesJson();
} // namespace skyhum::web
