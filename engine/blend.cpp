// The blend between two neighbouring models of a configuration, and the
// spectrum of the result for the view.
#include "engine_state.h"

#include <cmath>

namespace skyhum::engine
{
void Engine::blend(int configuration, float position, PlayedLoop& out)
{
    EngineState& s = *state_;
    const float b = static_cast<float>(variantCount * configuration - variantCount);
    const int lower = static_cast<int>(std::floor(position) + b);
    const int upper = static_cast<int>(std::ceil(position) + b);
    const float w = position > 1.0f ? position - 1.0f : position;
    const double weight = w;
    const double* const low = s.loop[lower];
    const double* const high = s.loop[upper];
    double* const input = s.blendInput.get();

    // The samples the transform needs first, in a plain loop that the
    // compiler vectorises; then the loop being played, in ascending order.
    // Both compute every sample the same way, so they agree to the bit.
    for (int t = 0; t < transformLength; t++)
        input[t] = blendedSample(low[t], high[t], weight);
    for (int t = 0; t < transformLength; t++)
        out.samples[static_cast<size_t>(t)].store(input[t], std::memory_order_relaxed);
    for (int t = transformLength; t < loopLength; t++)
        out.samples[static_cast<size_t>(t)].store(blendedSample(low[t], high[t], weight), std::memory_order_relaxed);

    fftw_execute(s.blendPlan);
}
} // namespace skyhum::engine
