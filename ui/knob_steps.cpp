#include "knob_steps.h"

#include "core/universe_knobs.h"

#include <algorithm>
#include <cmath>

namespace skyhum::ui
{
namespace
{
// A value this close to a point of the grid, in steps, is on it: the points
// themselves are sums that miss by a rounding.
constexpr double onTheGrid = 1e-6;
// Shift's step, as a part of the knob's.
constexpr double fineStepDivisor = 10.0;

double gridStep(std::size_t knob, bool fine)
{
    const double step = core::universeKnobTable.at(knob).step;
    return fine ? step / fineStepDivisor : step;
}

// A point that misses an end by a rounding is that end.
double withinEnds(std::size_t knob, double value, double step)
{
    const double minimum = core::knobMinimum(knob);
    const double maximum = core::knobMaximum(knob);
    if (std::fabs(value - maximum) < onTheGrid * step)
        return maximum;
    if (std::fabs(value - minimum) < onTheGrid * step)
        return minimum;
    return std::clamp(value, minimum, maximum);
}
} // namespace

double knobStepped(std::size_t knob, double value, int direction, bool fine)
{
    const double minimum = core::knobMinimum(knob);
    const double step = gridStep(knob, fine);
    double steps = (value - minimum) / step;
    if (std::fabs(steps - std::round(steps)) < onTheGrid)
        steps = std::round(steps);
    const double next = direction > 0 ? std::floor(steps) + 1.0 : std::ceil(steps) - 1.0;
    return withinEnds(knob, minimum + next * step, step);
}

double knobSnapped(std::size_t knob, double value)
{
    const double minimum = core::knobMinimum(knob);
    const double step = gridStep(knob, false);
    return withinEnds(knob, minimum + std::round((value - minimum) / step) * step, step);
}
} // namespace skyhum::ui
