// A label as it is drawn: the models' and parameters' names keep '_' for
// "a subscript follows" (Ω_Λ, Ω_b/Ω_m, ω_cdm, N_eff), so that terminals and
// OSC get plain text, and every picture splits them here into runs of
// normal and subscript text. No toolkit.
#pragma once

#include <string>
#include <vector>

namespace skyhum::ui
{
struct TextRun
{
    std::string utf8;
    bool subscript = false;
};

// The runs of `utf8`: a '_' followed by letters or digits (Latin or Greek)
// starts a subscript of that whole run; any other '_' stays as it is.
std::vector<TextRun> textRuns(const std::string& utf8);

// A subscript's size and how far it drops, as fractions of the font's size.
constexpr float subscriptScale = 0.68f;
constexpr float subscriptDrop = 0.28f;
} // namespace skyhum::ui
