// Relative errors, percentiles and peak finding for the accuracy tests.
#include "spectrum_errors.h"

#include <algorithm>
#include <cmath>

namespace skyhum::emulator::testing
{
namespace
{
// Index i of a spectrum holds multipole i + 2, so the search from l = 100 starts at index 98.
constexpr int spectrumStart = 2;
constexpr int peakHalfWindow = 40;
constexpr int lowestPeak = 100;
constexpr int prominenceReach = 20;
constexpr double prominence = 1.005;
} // namespace

std::vector<double> relativeErrors(const std::vector<double>& emulated, const std::vector<double>& truth, int first,
                                   int last)
{
    std::vector<double> errors;
    for (int l = first; l <= last; ++l)
        errors.push_back(std::abs(emulated[l - spectrumStart] / truth[l - spectrumStart] - 1.0));
    return errors;
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * values.size()));
    // The rank is held within 1 and the size before 1 is taken off, so a fraction of 0 gives the
    // smallest value instead of wrapping below zero. For five values and 0.5, ceil(2.5) = 3 picks
    // index 2, the median.
    const auto nth = values.begin() + static_cast<std::ptrdiff_t>(std::min(values.size(), std::max<std::size_t>(rank, 1)) - 1);
    std::nth_element(values.begin(), nth, values.end());
    return *nth;
}

std::vector<int> acousticPeaks(const std::vector<double>& spectrum, int count)
{
    std::vector<int> peaks;
    const int size = static_cast<int>(spectrum.size());
    // Stopping 40 short of the end keeps the upper half of each window inside the spectrum.
    for (int i = lowestPeak - spectrumStart; i < size - peakHalfWindow && static_cast<int>(peaks.size()) < count; ++i)
    {
        const auto from = spectrum.begin() + std::max(0, i - peakHalfWindow);
        const auto to = spectrum.begin() + i + peakHalfWindow + 1;
        if (spectrum[i] == *std::max_element(from, to))
            peaks.push_back(i + spectrumStart);
    }
    return peaks;
}

std::vector<int> prominentPeaks(const std::vector<double>& spectrum, int last)
{
    std::vector<int> peaks;
    const auto at = [&](int l) { return spectrum[static_cast<std::size_t>(l - spectrumStart)]; };
    // Strict on the left and not on the right, so a top of two equal values counts once, at its
    // lower l. The spectrum must reach l = last + 20.
    for (int l = lowestPeak; l <= last; ++l)
        if (at(l) > at(l - 1) && at(l) >= at(l + 1) && at(l) >= prominence * at(l - prominenceReach)
            && at(l) >= prominence * at(l + prominenceReach))
            peaks.push_back(l);
    return peaks;
}

int peakShift(const std::vector<double>& emulated, int peak)
{
    const auto from = emulated.begin() + (peak - prominenceReach - spectrumStart);
    const auto largest = std::max_element(from, from + 2 * prominenceReach + 1);
    // Signed: with peak = 220 the window starts at l = 200, and a maximum at 222 gives 22 − 20 =
    // 2.
    return static_cast<int>(largest - from) - prominenceReach;
}
} // namespace skyhum::emulator::testing
