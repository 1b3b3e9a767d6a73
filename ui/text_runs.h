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
    // Ordinary characters drawn raised and smaller: a power's sign and
    // digits (10⁻⁹), only in paintedRuns.
    bool superscript = false;
};

// The runs of `utf8`: a '_' followed by letters or digits (Latin or Greek)
// starts a subscript of that whole run; any other '_' stays as it is.
std::vector<TextRun> textRuns(const std::string& utf8);

// The runs a painter draws: textRuns' runs, with the raised signs of a power
// (⁰ … ⁹, ⁺, ⁻, as in A_s's unit × 10⁻⁹) split off into superscript runs of
// the ordinary digits and signs. The panel's typeface lacks the raised
// signs, and a line drawn in a fallback face for them stands out beside the
// others; drawn this way every line keeps one face. SVG keeps the signs, which
// any viewer's fonts have.
std::vector<TextRun> paintedRuns(const std::string& utf8);

// A subscript's size and how far it drops, as fractions of the font's size.
constexpr float subscriptScale = 0.68f;
constexpr float subscriptDrop = 0.28f;
// A superscript's size and how far it rises.
constexpr float superscriptScale = 0.68f;
constexpr float superscriptRise = 0.32f;
} // namespace skyhum::ui
