// The engine run behind skyhum-render: the program's start-up, then the
// synthesis and the blend the options ask for, and the loop it plays.
#pragma once

#include "render_options.h"

#include "data/data_set.h"
#include "engine/engine.h"

#include <vector>

namespace skyhum::render
{
// The band and peak width the options ask for.
engine::SynthesisSettings synthesisOf(const RenderOptions& options);

// The engine behind a render: the program's start-up sequence on `set`,
// then its controls moved to the options' band, peak width, configuration
// and position. Then blends on demand, as the program blends when its
// model sliders move.
class RenderEngine
{
public:
    RenderEngine(const RenderOptions& options, const data::DataSet& set);
    RenderEngine(const RenderEngine&) = delete;
    RenderEngine& operator=(const RenderEngine&) = delete;

    void blend(int configuration, float position);
    // Sample t (0..17988) of the blend, as the audio callback plays it.
    float played(int t, float gain) const;
    // One loop of the current blend, 17988 samples at 5996 per second, each
    // scaled by `gain` as the audio callback scales it. On a new engine it
    // is exactly what the program plays once its controls stand where the
    // options put them: the same start-up sequence draws the same phases.
    std::vector<float> loop(float gain) const;
    // The half-complex spectrum of the blend's first second, as the view gets it.
    const double* spectrum() const { return engine_.blendSpectrum(); }
    const engine::PeakTable& peaks() const { return engine_.peaks(); }

private:
    engine::PlayedLoop played_;
    engine::Engine engine_;
};
} // namespace skyhum::render
