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

    for (int t = 0; t < 17988; t++)
    {
        const double low = sound_overlap[lower][t];
        const double s = (sound_overlap[upper][t] - low) * weight + low;
        sound_out[t].store(s, std::memory_order_relaxed);
        if (t <= 5995)
            sound_for_fft[t] = s;
    }

    fftw_execute(fft_out_plan);

    if (gl != nullptr)
        gl->setPlaySpec(fft_out);
}
