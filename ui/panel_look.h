// The panel's size and background, which every view shown in the panel's
// place shares, so that the window keeps its size and colour as the views
// change and the room sees the same program. Plain numbers, no toolkit.
#pragma once

#include <cstdint>

namespace skyhum::ui
{
constexpr int panelWidth = 700;
constexpr int panelHeight = 340;
constexpr std::uint32_t panelBackground = 0xff003650; // ARGB: a deep blue
} // namespace skyhum::ui
