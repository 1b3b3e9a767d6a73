// The knobs' grids: whole multiples of a step, and the two ends.
#include "knob_steps.h"

#include "universe_knobs.h"

#include <algorithm>
#include <cmath>

namespace skyhum::core
{
namespace
{
// A value this close to a point of the grid, in steps, is on it.
constexpr double onTheGrid = 1e-6;
// Shift's step, as a part of the knob's.
constexpr int fineStepDivisor = 10;

// A grid point is written as k / (points per unit), a division of two whole
// numbers, so that it is the double nearest the round decimal (2.12, not
// 2.1200000000000001 from 106 × 0.02). That needs each step to be one unit
// divided by a whole number.
constexpr long pointsPerUnit(double step)
{
    return static_cast<long>(1.0 / step + 0.5);
}

constexpr bool everyStepDividesTheUnit()
{
    for (const auto& row : universeKnobTable)
    {
        const double missed = pointsPerUnit(row.step) * row.step - 1.0;
        if (missed > onTheGrid || missed < -onTheGrid)
            return false;
    }
    return true;
}
static_assert(everyStepDividesTheUnit(), "a knob's step is one unit divided by a whole number");

double pointsPerUnit(std::size_t knob, bool fine)
{
    const long points = pointsPerUnit(universeKnobTable.at(knob).step);
    return static_cast<double>(fine ? points * fineStepDivisor : points);
}

// A point that misses an end by a rounding is that end; past an end is the end.
double withinEnds(std::size_t knob, double value, double perUnit)
{
    const double minimum = knobMinimum(knob);
    const double maximum = knobMaximum(knob);
    if (std::fabs(value - maximum) * perUnit < onTheGrid)
        return maximum;
    if (std::fabs(value - minimum) * perUnit < onTheGrid)
        return minimum;
    return std::clamp(value, minimum, maximum);
}
} // namespace

double knobStepped(std::size_t knob, double value, int direction, bool fine)
{
    const double perUnit = pointsPerUnit(knob, fine);
    double steps = value * perUnit;
    if (std::fabs(steps - std::round(steps)) < onTheGrid)
        steps = std::round(steps);
    const double next = direction > 0 ? std::floor(steps) + 1.0 : std::ceil(steps) - 1.0;
    return withinEnds(knob, next / perUnit, perUnit);
}

double knobSnapped(std::size_t knob, double value)
{
    const double perUnit = pointsPerUnit(knob, false);
    const double minimum = knobMinimum(knob);
    const double maximum = knobMaximum(knob);
    const double limited = std::clamp(value, minimum, maximum);
    // The nearest multiple, or an end when that is nearer (an end off the
    // grid lies between a multiple inside the range and one outside it).
    const double multiple = withinEnds(knob, std::round(limited * perUnit) / perUnit, perUnit);
    double nearest = multiple;
    for (const double end : {minimum, maximum})
        if (std::fabs(limited - end) < std::fabs(limited - nearest))
            nearest = end;
    return nearest;
}
} // namespace skyhum::core
