// The loudness scale of a universe heard on its own: one fixed divisor for
// every universe of a box, so that two universes compare in loudness
// rather than each being made as loud as it can be.
#pragma once

#include "universe_point.h"

namespace skyhum::core
{
// The raw loop sample that plays at full scale for a universe heard on its
// own. A loop's samples are in proportion to D_l, so one fixed divisor puts
// every universe on the same loudness scale; this one is the loudest sample
// of any universe in the box (found over its corners, where the spectra are
// largest, with every bin of the widest band sounding), with 10 % to spare,
// so that none clips.
constexpr double universeFullScale = 1.04e6;

// The same for the textbook box, found the same way: model 0's loop of a
// started set (the voice's), widest band, peak width 1, over a grid of the
// box (Ω_Λ by 0.05, f_b by 0.025, Ω_k by 0.025), finer where it peaked, and
// the surface Ω_m = 0.1. The loudest, 1.380e6, is not at a corner but at
// Ω_Λ = 0, f_b = 0.30, Ω_k ≈ −0.13, a closed universe dense in matter and
// baryons; plus 10 %.
constexpr double textbookFullScale = 1.52e6;

// The divisor of a box.
constexpr double fullScaleOf(UniverseBox box)
{
    return box == UniverseBox::textbook ? textbookFullScale : universeFullScale;
}
} // namespace skyhum::core
