// A sweep of one universe, block by block, from its voice.
#include "universe_sweep_samples.h"

#include "core/controls.h"
#include "core/universe_knobs.h"
#include "engine/crossfade.h"

#include <optional>
#include <utility>

namespace skyhum::render
{
std::vector<float> renderUniverseSweep(core::UniverseVoice& voice, const engine::SynthesisSettings& settings,
                                       const UniverseSweep& sweep)
{
    const int fadeFrames = core::crossfadeFrames(core::knobCrossfadeMilliseconds);
    const SweepClock& clock = sweep.clock();
    std::vector<float> samples;
    samples.reserve(static_cast<std::size_t>(clock.frames()));
    std::vector<double> previous;
    std::vector<double> current;
    // The universe whose loop is in current; empty before the first block, so that block makes a
    // loop whatever its values.
    std::optional<core::UniversePoint> sounding;
    int playPosition = 0;
    for (long b = 0; b < clock.blocks(); b++)
    {
        const UniverseBlock block = sweep.block(b);
        const bool moved = !sounding || *sounding != block.parameters;
        if (moved)
        {
            // The loop that was sounding is kept for the fade before current is overwritten.
            std::swap(previous, current);
            voice.makeLoop(block.parameters, settings, current);
            sounding = block.parameters;
        }
        // Block 0 counts as moved too, but previous is still empty then and must not be read.
        const bool fades = moved && b > 0;
        for (long f = 0; f < clock.lengthOf(b); f++)
        {
            const auto t = static_cast<std::size_t>(playPosition);
            // With 120 fade frames and blocks of 1024, a fade ends inside its own block, so the
            // next swap drops no loop still fading; only a last block shorter than 120 frames cuts
            // one off.
            const double sample = fades && f < fadeFrames
                                      ? engine::crossfaded(previous[t], current[t], static_cast<int>(f), fadeFrames)
                                      : current[t];
            samples.push_back(engine::playedSample(sample, block.gain));
            if (++playPosition == engine::loopLength)
                playPosition = 0;
        }
    }
    return samples;
}
} // namespace skyhum::render
