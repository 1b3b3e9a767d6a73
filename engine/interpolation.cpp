// The blend between two neighbouring models of a configuration, and the
// spectrum of the result for the view.
#include "engine.h"

#include <cmath>

void soundInterp(int index, float x)
{
    const float b = static_cast<float>(3 * index - 3);
    const int lower = static_cast<int>(std::floor(x) + b);
    const int upper = static_cast<int>(std::ceil(x) + b);
    const float w = x > 1.0f ? x - 1.0f : x;
    const double weight = w;
    const double* const low = sound_overlap[lower];
    const double* const high = sound_overlap[upper];

    // The samples the transform needs first, in a plain loop that the
    // compiler vectorises; then the loop being played, in ascending order.
    // Both compute every sample the same way, so they agree to the bit.
    for (int t = 0; t < 5996; t++)
        sound_for_fft[t] = (high[t] - low[t]) * weight + low[t];
    for (int t = 0; t < 5996; t++)
        sound_out[t].store(sound_for_fft[t], std::memory_order_relaxed);
    for (int t = 5996; t < 17988; t++)
        sound_out[t].store((high[t] - low[t]) * weight + low[t], std::memory_order_relaxed);

    fftw_execute(fft_out_plan);

    if (gl != nullptr)
        gl->setPlaySpec(fft_out);
}
