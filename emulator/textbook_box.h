// The textbook box, and the check that keeps its emulator from being asked
// about any other universe: Ω_Λ, f_b and Ω_k each within their range, and
// what they leave for matter, Ω_m = 1 − Ω_Λ − Ω_k, at least 0.1 (the
// training data reach 0.05, so that the fit is held beyond that edge).
#pragma once

#include "box.h"
#include "textbook_parameters.h"

#include <array>
#include <string>

namespace skyhum::emulator
{
// In the order of TextbookParameters::values().
constexpr std::array<ParameterRange, textbookParameterCount> textbookBox = {{
    {0.0, 0.9},    // Omega_Lambda
    {0.05, 0.30},  // f_b
    {-0.2, 0.2},   // Omega_k
}};
constexpr double textbookLeastMatter = 0.1;

// Whether `value` is finite and lies in `range`, bounds included give or
// take the tolerance (taken absolutely where a bound is 0), and whether
// `omegaM` is at least the least matter the same way: the box's two rules,
// for a check of one value at a time.
bool withinTextbookRange(double value, const ParameterRange& range);
bool enoughMatter(double omegaM);

// Empty inside the box (bounds included, each within boxTolerance, taken
// absolutely where a bound is 0); otherwise one line naming the first
// parameter that is not, its value and its range, or, for Ω_m, what the
// values leave and its least.
std::string whyOutsideTextbookBox(const TextbookParameters& parameters);

bool insideTextbookBox(const TextbookParameters& parameters);

// Throws OutsideBoxError with whyOutsideTextbookBox's line.
void requireInsideTextbookBox(const TextbookParameters& parameters);
} // namespace skyhum::emulator
