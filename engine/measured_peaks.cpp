// Peaks of a measured spectrum. A measured D_l scatters around the sky's
// spectrum by its noise: Planck's full TT spectrum has a local maximum
// every few multipoles and dips below zero at high l. The acoustic peaks are
// what stands out once that scatter is averaged away, so the analysis runs
// on a copy smoothed with a Gaussian in l, and keeps only the maxima that
// rise clearly above the lower of the two troughs around them.
#include "peak_analysis.h"

#include <algorithm>
#include <cmath>

namespace skyhum::engine
{
namespace
{
// Wide enough to average Planck's noise at l ~ 1000 down to a fraction of a
// percent (about 70 multipoles weigh in), narrow against the acoustic peaks'
// spacing of about 300, so that each moves by only a few multipoles.
constexpr double smoothingSigma = 20.0;
constexpr int smoothingRadius = 80; // 4 sigma: the weights beyond are below 0.04 %

// A maximum is a peak when it stands at least this share of its own height
// above the higher of the lowest points on either side before the spectrum
// rises above it again (its prominence). Relative to its own height, so that
// the damped peaks at high l count as the first ones do; noise bumps that
// survive the smoothing stay far below.
constexpr double leastProminence = 0.01;

// The Gaussian weights, worked out once. Constant once made.
struct Weights
{
    double value[smoothingRadius + 1];
    Weights()
    {
        for (int d = 0; d <= smoothingRadius; d++)
            value[d] = std::exp(-0.5 * d * d / (smoothingSigma * smoothingSigma));
    }
};
const Weights weights;

// The Gaussian average around each bin, over the bins that exist: near the
// ends the weights left are normalised, so the edges are not pulled to 0.
void smooth(const double* magnitude, double* smoothed)
{
    for (int k = 0; k < binCount; k++)
    {
        double sum = 0.0;
        double weight = 0.0;
        const int first = std::max(0, k - smoothingRadius);
        const int last = std::min(binCount - 1, k + smoothingRadius);
        for (int j = first; j <= last; j++)
        {
            const double w = weights.value[std::abs(j - k)];
            sum += w * magnitude[j];
            weight += w;
        }
        smoothed[k] = sum / weight;
    }
}

// The lowest point between the maximum at k and the first point higher than
// it in direction `step` (or the end of the spectrum).
double lowestBeside(const double* s, int k, int step)
{
    double lowest = s[k];
    for (int j = k + step; j >= 0 && j < binCount && s[j] <= s[k]; j += step)
        lowest = std::min(lowest, s[j]);
    return lowest;
}

bool standsOut(const double* s, int k)
{
    if (!(s[k] > s[k - 1] && s[k] >= s[k + 1]) || s[k] <= 0.0)
        return false;
    const double base = std::max(lowestBeside(s, k, -1), lowestBeside(s, k, +1));
    return s[k] - base >= leastProminence * s[k];
}

// The bin of the lowest value in [from, to].
int lowestIn(const double* s, int from, int to)
{
    int lowest = from;
    for (int j = from + 1; j <= to; j++)
        if (s[j] < s[lowest])
            lowest = j;
    return lowest;
}
} // namespace

void analyseMeasured(const double* magnitude, PeakTable::Row& peak, PeakTable::Row& minima, PeakTable::Row& width)
{
    double smoothed[binCount];
    smooth(magnitude, smoothed);

    int peakCount = 0;
    for (int k = 1; k < binCount - 1 && peakCount < peakSlots; k++)
        if (standsOut(smoothed, k))
            peak[static_cast<size_t>(peakCount++)] = k;

    // As for a model: slot 0 stands for bin 1, then the trough after each
    // peak, here the lowest point before the next peak (or the end).
    minima[0] = 1;
    for (int n = 0; n < peakCount && n + 1 < peakSlots; n++)
    {
        const int to = n + 1 < peakCount ? peak[static_cast<size_t>(n + 1)] : binCount - 1;
        minima[static_cast<size_t>(n + 1)] = lowestIn(smoothed, peak[static_cast<size_t>(n)], to);
    }

    // The last peak gets no width, as a model's last peak does.
    for (int n = 0; n + 1 < peakCount; n++)
        width[static_cast<size_t>(n)] = halfHeightWidth(smoothed, peak[static_cast<size_t>(n)],
                                                        minima[static_cast<size_t>(n)],
                                                        minima[static_cast<size_t>(n + 1)]);
}
} // namespace skyhum::engine
