// The textbook box's check: every value finite and within its range, then
// the matter it leaves, give or take the tolerance.
#include "textbook_box.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace skyhum::emulator
{
namespace
{
// A bound of 0 (Ω_Λ's lower) would allow nothing relative to itself; the
// rounding of a decimal near 0 is absolute, so the slack is at least the
// tolerance itself.
double slack(double bound)
{
    return boxTolerance * std::max(1.0, std::abs(bound));
}
} // namespace

bool withinTextbookRange(double value, const ParameterRange& range)
{
    return std::isfinite(value) && value >= range.lower - slack(range.lower) &&
           value <= range.upper + slack(range.upper);
}

bool enoughMatter(double omegaM)
{
    return omegaM >= textbookLeastMatter - slack(textbookLeastMatter);
}

std::string whyOutsideTextbookBox(const TextbookParameters& parameters)
{
    const auto values = parameters.values();
    for (std::size_t i = 0; i < textbookParameterCount; ++i)
    {
        if (!withinTextbookRange(values[i], textbookBox[i]))
            return outsideRangeLine(textbookParameterNames[i], values[i], textbookBox[i], "the textbook box");
    }
    const double matter = parameters.omegaM();
    if (!enoughMatter(matter))
    {
        std::ostringstream line;
        line.precision(10);
        line << textbookMatterName << " = 1 - Omega_Lambda - Omega_k = " << matter << " lies below the textbook box's "
             << textbookLeastMatter;
        return line.str();
    }
    return {};
}

bool insideTextbookBox(const TextbookParameters& parameters)
{
    return whyOutsideTextbookBox(parameters).empty();
}

void requireInsideTextbookBox(const TextbookParameters& parameters)
{
    if (auto reason = whyOutsideTextbookBox(parameters); !reason.empty())
        throw OutsideBoxError(reason);
}
} // namespace skyhum::emulator
