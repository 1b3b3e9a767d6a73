// The loudness scale of a universe heard on its own: one fixed divisor for
// every universe of the box, so that two universes compare in loudness
// rather than each being made as loud as it can be.
#pragma once

namespace skyhum::core
{
// The raw loop sample that plays at full scale for a universe heard on its
// own. A loop's samples are in proportion to D_l, so one fixed divisor puts
// every universe on the same loudness scale; this one is the loudest sample
// of any universe in the box (found over its corners, where the spectra are
// largest, with every bin of the widest band sounding), with 10 % to spare,
// so that none clips.
constexpr double universeFullScale = 1.04e6;
} // namespace skyhum::core
