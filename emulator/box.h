// The box of universes the emulator was trained on, and the check that keeps
// it from being asked about any other: outside, a fit is extrapolating and
// its errors are unknown.
#pragma once

#include "parameters.h"

#include <array>
#include <stdexcept>
#include <string>

namespace skyhum::emulator
{
struct ParameterRange
{
    double lower;
    double upper;
};

// In the order of Parameters::values().
constexpr std::array<ParameterRange, parameterCount> box = {{
    {0.015, 0.030},  // omega_b
    {0.07, 0.17},    // omega_cdm
    {0.55, 0.85},    // h
    {0.88, 1.04},    // n_s
    {2.7, 3.3},      // ln10^{10}A_s
    {0.02, 0.10},    // tau_reio
    {1.5, 4.5},      // N_ur
}};

// How far past a bound, relative to the bound, a value still counts as on
// it: a bound written out in decimal and read back may miss by rounding.
constexpr double boxTolerance = 1e-9;

// Whether `value` lies in [lower, upper], bounds included give or take the
// tolerance: the one rule for the box and for any range drawn from it.
bool withinBounds(double value, double lower, double upper);

class OutsideBoxError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

// "NAME = VALUE lies outside BOX [LOWER, UPPER]", as every box says it.
std::string outsideRangeLine(const char* name, double value, const ParameterRange& range, const char* box);

// Empty when the parameters lie in the box (bounds included); otherwise one
// line naming the first parameter that does not, its value and its range.
std::string whyOutsideBox(const Parameters& parameters);

bool insideBox(const Parameters& parameters);

// Throws OutsideBoxError with whyOutsideBox's line.
void requireInsideBox(const Parameters& parameters);
} // namespace skyhum::emulator
