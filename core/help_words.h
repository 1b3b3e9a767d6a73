// What both programs' help texts and the manual pages share beyond the
// table of controls: the names a universe is written with, from the tables
// that define them, and a paragraph wrapped the way the help texts wrap.
#pragma once

#include "universe_point.h"

#include <cstddef>
#include <string>

namespace skyhum::core
{
// The columns a help text's line may fill.
constexpr std::size_t helpWidth = 77;

// `words` wrapped greedily into lines of at most helpWidth columns, each
// starting with `indent` spaces and ending in a newline.
std::string wrappedWords(const std::string& words, std::size_t indent);

// The emulator's parameters by their CLASS names, and a box's knobs by
// theirs, in the tables' order, apart by `separator` but for the last two,
// apart by `last`: "omega_b, omega_cdm, ... tau_reio and N_ur".
std::string parameterNamesText(const std::string& separator, const std::string& last);
std::string knobNamesText(UniverseBox box, const std::string& separator, const std::string& last);

// The textbook box's defaults, as a universe's text writes them:
// "Omega_Lambda=0.7 Omega_k=0 f_b=0.16".
std::string textbookDefaultsText();

// How --universe's fields are written, as both help texts say it: "NAME=VALUE
// apart by spaces, NAME one of omega_b ..., or in the textbook box ...;
// x=NAME:FROM:TO spans the five configurations".
std::string universeFieldsWords();

// Why `option` (--config, --position) is refused beside a --universe that is
// one point, in both programs' words.
std::string notWithOnePointWords(const std::string& option);
} // namespace skyhum::core
