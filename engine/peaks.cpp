// Peak, minimum and peak-width analysis of the fifteen magnitude spectra.
#include "engine.h"

#include <cmath>
#include <cstdio>
#include <iostream>

namespace
{
// Bins that may hold a peak or a minimum: the tests look two bins either
// side, and a new one must lie at least 23 bins above the previous one.
bool isCandidate(int k, int anchor)
{
    return k >= 3 && k <= 2996 && k > anchor + 22;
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

// Width of a peak at half its height above the minimum before it (lo),
// scanned up to the minimum after it (hi). 0 when the spectrum does not
// rise to and fall back to that level between the two.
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
} // namespace

void findPeaks()
{
    double mag[2999];

    for (int m = 0; m < 15; m++)
    {
        for (int k = 0; k < 2999; k++)
            mag[k] = std::hypot(fft[m][k][0], fft[m][k][1]);

        // Peaks. A row has 20 slots: further peaks are not recorded.
        int peakCount = 0;
        int anchor = 0;
        for (int k = 0; k < 2999 && peakCount < 20; k++)
        {
            if (isCandidate(k, anchor) && isPeak(mag, k))
            {
                peak[m][peakCount] = k;
                peakCount++;
                anchor = k;
            }
        }

        // Minima, searched independently; slot 0 stands for bin 1.
        minima[m][0] = 1;
        int minimumCount = 1;
        anchor = 0;
        for (int k = 0; k < 2999 && minimumCount < 20; k++)
        {
            if (isCandidate(k, anchor) && isMinimum(mag, k))
            {
                minima[m][minimumCount] = k;
                minimumCount++;
                anchor = k;
            }
        }

        for (int n = 0; n < peakCount; n++)
        {
            const int lo = minima[m][n];
            const int hi = n + 1 < 20 ? minima[m][n + 1] : 0;
            if (n == peakCount - 1 || hi < 1 || hi > 2998)
                peakBW[m][n] = 0;
            else
                peakBW[m][n] = halfHeightWidth(mag, peak[m][n], lo, hi);
        }

        for (int n = 0; n < peakCount; n++)
            std::printf("file %d peak number %d is %d, bw = %d\n", m, n, peak[m][n], peakBW[m][n]);
        std::fflush(stdout);
        std::cout << std::endl << std::endl;
    }
}
