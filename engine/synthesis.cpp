// One synthesis pass: masked spectra with random phases -> inverse FFTs ->
// triangular windows -> overlap-add into fifteen circular loops.
#include "engine.h"

#include <cmath>
#include <cstdlib>

namespace
{
// The magnitude a bin of model m keeps: its modulus when it lies inside the
// window of some peak (peak width x bwRatio, halved, strictly greater than
// the distance) and inside the band freq_HP..freq_LP; 0 otherwise.
double maskedMagnitude(int m, int k)
{
    bool nearPeak = false;
    for (int n = 0; n < 20 && peak[m][n] != 0; n++)
    {
        if (peakBW[m][n] * bwRatio * 0.5 > std::abs(k - peak[m][n]))
        {
            nearPeak = true;
            break;
        }
    }
    if (!nearPeak || k < freq_HP || k > freq_LP)
        return 0.0;
    return std::hypot(fft[m][k][0], fft[m][k][1]);
}
} // namespace

double dRand()
{
    return static_cast<double>(engineRand()) / 2147483647.0;
}

void modFFT()
{
    // The mask depends on the model and the bin only, so it is worked out
    // once per model and shared by its six segments.
    double magnitude[2999];

    for (int m = 0; m < 15; m++)
    {
        for (int k = 0; k < 2999; k++)
            magnitude[k] = maskedMagnitude(m, k);

        for (int j = 0; j < 6; j++)
        {
            fftw_complex* const sec = fft_sec[m][j];
            for (int k = 0; k < 2999; k++)
            {
                // Every bin draws its phase, sounding or not, so the
                // sequence of draws never depends on the settings.
                const double phase = randomPhase();
                const double v = magnitude[k];
                if (v == 0.0)
                {
                    sec[k][0] = 0.0;
                    sec[k][1] = 0.0;
                }
                else
                {
                    sec[k][0] = v * std::cos(phase);
                    sec[k][1] = v * std::sin(phase);
                }
            }
            fftw_execute(ifft_plan_sec[m][j]);
        }
    }

    windowSounds();
    writeTotalSounds();
    normTotalSounds();
}

void windowSounds()
{
    for (int m = 0; m < 15; m++)
    {
        for (int j = 0; j < 6; j++)
        {
            double* const s = sound_sec[m][j];
            for (int t = 0; t < 5996; t++)
            {
                const double w = t <= 2997 ? t / 2998.0 : 2.0 - t / 2998.0;
                s[t] *= w;
            }
        }
    }
}

void writeTotalSounds()
{
    for (int m = 0; m < 15; m++)
    {
        for (int j = 0; j < 6; j++)
        {
            // The second half of the previous segment (segment 5 for the
            // first) overlaps the first half of this one: the loop is circular.
            const int p = j >= 1 ? j - 1 : 5;
            for (int t = 0; t < 2998; t++)
                sound_overlap[m][j * 2998 + t] = sound_sec[m][j][t] + sound_sec[m][p][t + 2998];
        }
    }
}

void normTotalSounds()
{
    double max = 0.0;
    for (int m = 0; m < 15; m++)
        for (int t = 0; t < 17988; t++)
            if (std::fabs(sound_overlap[m][t]) > max)
                max = std::fabs(sound_overlap[m][t]);

    // All loops silent: they stay silent instead of becoming 0/0.
    if (max == 0.0)
        return;

    for (int m = 0; m < 15; m++)
        for (int t = 0; t < 17988; t++)
            sound_overlap[m][t] /= max;
}
