// The cue file of a sweep of one universe (--universe POINT): one key a
// line, `time NAME=VALUE ... [gain=G]`, NAME a knob of the universe view
// of the point's box (core/universe_knobs.h) and VALUE in the knob's unit
// (A_s in 1e-9), as
// cue_lines.h reads every cue file. A key names the knobs it moves; the
// others follow the keys that name them.
#pragma once

#include "cue_lines.h"

#include "core/universe_knobs.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace skyhum::render
{
struct UniverseCueKey : CueTiming
{
    // Per knob, in the knob's unit inside its emulator's box; none where
    // the key does not name it (and for every knob of the other box).
    std::array<std::optional<double>, core::universeKnobCount> knobs;
};

// The keys of `text`, read from the file called `name`. Throws UsageError
// "NAME:LINE: what is wrong" for the first bad line: what every cue file
// refuses (cue_lines.h), a field that is no NAME=VALUE (a configuration or
// a position: a point has neither), an unknown name, a knob or the gain
// named twice in one key, a knob of the other box, a value that is no
// number, or one outside the emulator's box, which a sweep may not leave
// (the textbook box's Ω_m is held to its least as the sweep plays, as the
// knobs hold it); and "NAME: ..." for a file with fewer than two keys.
// `box` is the --universe's: a key names that box's knobs only.
std::vector<UniverseCueKey> parseUniverseCues(const std::string& text, const std::string& name,
                                              core::UniverseBox box);
} // namespace skyhum::render
