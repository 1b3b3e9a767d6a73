// What the textbook box's three knobs leave and make, shown beside them:
// the matter, Ω_m = 1 − Ω_Λ − Ω_k, and the geometry of space in words, so
// that a class reads "Ω_m = 0.300 · flat" rather than working it out.
#pragma once

#include "emulator/textbook_parameters.h"

#include <string>

namespace skyhum::core
{
// How the view writes the matter: "Ω_m".
constexpr const char* matterSymbol = "Ω_m";

// "Ω_m = 0.300", with as many decimals as the knobs that set it.
std::string matterText(const emulator::TextbookParameters& point);

// "open" (Ω_k > 0, CLASS's sign), "flat" or "closed" (Ω_k < 0): flat while
// Ω_k is 0 within the box's tolerance, so that a knob stepped back to 0
// reads flat whatever rounding it carries.
const char* geometryWords(const emulator::TextbookParameters& point);

// Both, as one line: "Ω_m = 0.300 · flat".
std::string matterAndGeometry(const emulator::TextbookParameters& point);
} // namespace skyhum::core
