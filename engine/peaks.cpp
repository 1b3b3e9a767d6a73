// Peak, minimum and peak-width analysis of the fifteen magnitude spectra.
#include "engine_state.h"
#include "peak_analysis.h"

#include <cmath>
#include <cstdio>

namespace skyhum::engine
{
namespace
{
// Bins that may hold a peak or a minimum: the tests look two bins either
// side, and a new one must lie at least 23 bins above the previous one.
bool isCandidate(int k, int anchor)
{
    return k >= 3 && k <= binCount - 3 && k > anchor + 22;
}

bool isPeak(const double* mag, int k)
{
    const double a = mag[k - 2], b = mag[k - 1], c = mag[k], d = mag[k + 1], e = mag[k + 2];
    return (c > b && c > d)                 // strict local maximum
        || (c == b && c > d && c > a)       // upper bin of a two-bin plateau
        || (c > b && c == d && c > e)       // lower bin of a two-bin plateau
        || (c == b && c == d && c > a && c > e); // middle of a three-bin plateau
}

bool isMinimum(const double* mag, int k)
{
    const double a = mag[k - 2], b = mag[k - 1], c = mag[k], d = mag[k + 1], e = mag[k + 2];
    return (c < b && c < d)
        || (c == b && c < d && c < a)
        || (c < b && c == d && c < e)
        || (c == b && c == d && c < a && c < e);
}
} // namespace

int halfHeightWidth(const double* mag, int peakBin, int lo, int hi)
{
    const double half = (mag[peakBin] - mag[lo]) * 0.5;
    int start = -1;
    for (int j = lo; j < hi; j++)
    {
        const double above = mag[j] - mag[lo];
        if (start < 0 && above >= half)
            start = j;
        if (start >= 0 && above <= half)
            return j - start;
    }
    return 0;
}

void analyseModel(const double* mag, PeakTable::Row& peak, PeakTable::Row& minima, PeakTable::Row& width)
{
    // Peaks. A row has 20 slots: further peaks are not recorded.
    int peakCount = 0;
    int anchor = 0;
    for (int k = 0; k < binCount && peakCount < peakSlots; k++)
    {
        if (isCandidate(k, anchor) && isPeak(mag, k))
        {
            peak[static_cast<size_t>(peakCount++)] = k;
            anchor = k;
        }
    }

    // Minima, searched independently; slot 0 stands for bin 1.
    minima[0] = 1;
    int minimumCount = 1;
    anchor = 0;
    for (int k = 0; k < binCount && minimumCount < peakSlots; k++)
    {
        if (isCandidate(k, anchor) && isMinimum(mag, k))
        {
            minima[static_cast<size_t>(minimumCount++)] = k;
            anchor = k;
        }
    }

    for (int n = 0; n < peakCount; n++)
    {
        const int lo = minima[static_cast<size_t>(n)];
        const int hi = n + 1 < peakSlots ? minima[static_cast<size_t>(n + 1)] : 0;
        if (n == peakCount - 1 || hi < 1 || hi > binCount - 1)
            width[static_cast<size_t>(n)] = 0;
        else
            width[static_cast<size_t>(n)] = halfHeightWidth(mag, peak[static_cast<size_t>(n)], lo, hi);
    }
}

const PeakTable& Engine::findPeaks()
{
    return findPeaks(MeasuredModels{});
}

const PeakTable& Engine::findPeaks(const MeasuredModels& measured)
{
    PeakTable& table = state_->peaks;
    // Every slot anew: a spectrum with fewer peaks than the last one
    // analysed must not keep the old ones, which would sound.
    table = PeakTable{};
    double mag[binCount];

    for (int m = 0; m < modelCount; m++)
    {
        const fftw_complex* const z = state_->spectrum[m].get();
        for (int k = 0; k < binCount; k++)
            mag[k] = std::hypot(z[k][0], z[k][1]);
        const size_t row = static_cast<size_t>(m);
        if (measured[row])
            analyseMeasured(mag, table.peak[row], table.minima[row], table.width[row]);
        else
            analyseModel(mag, table.peak[row], table.minima[row], table.width[row]);
    }
    return table;
}

std::string modelPeakText(const PeakTable& table, int model)
{
    std::string text;
    char row[96];
    const auto& peak = table.peak[static_cast<size_t>(model)];
    const auto& width = table.width[static_cast<size_t>(model)];
    for (int n = 0; n < peakSlots && peak[static_cast<size_t>(n)] != 0; n++)
    {
        std::snprintf(row, sizeof row, "file %d peak number %d is %d, bw = %d\n", model, n,
                      peak[static_cast<size_t>(n)], width[static_cast<size_t>(n)]);
        text += row;
    }
    return text + "\n\n";
}

std::string peakTableText(const PeakTable& table)
{
    std::string text;
    for (int m = 0; m < modelCount; m++)
        text += modelPeakText(table, m);
    return text;
}
} // namespace skyhum::engine
