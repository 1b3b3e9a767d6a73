// A figure as an SVG document, for slides and papers that scale it.
#pragma once

#include "figure.h"

#include <string>

namespace skyhum::ui
{
std::string svgOf(const Figure& figure);
} // namespace skyhum::ui
