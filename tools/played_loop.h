// The engine run behind skyhum-render: the program's start-up, then the
// synthesis and the blend the options ask for.
#pragma once

#include "render_options.h"
#include "sweep.h"

#include "data/data_set.h"
#include "engine/engine.h"

#include <string>
#include <vector>

namespace skyhum::render
{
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
    // The half-complex spectrum of the blend's first second, as the view gets it.
    const double* spectrum() const { return engine_.blendSpectrum(); }
    const engine::PeakTable& peaks() const { return engine_.peaks(); }

private:
    engine::PlayedLoop played_;
    engine::Engine engine_;
};

// The samples of a sweep at 5996 per second, as the program would play
// them while its sliders followed the schedule: each block the blend for
// its settings, read from the play position on around the loop, times its
// gain; the play position moves on by the block's length.
std::vector<float> renderSweep(RenderEngine& engine, const SweepSchedule& schedule);

// One loop of 17988 samples at 5996 per second, exactly as the program's
// audio callback plays it once its controls stand where the options put
// them: the program's own start-up sequence on `set` (so the random phases
// are drawn in the same order), the controls applied, and each sample
// scaled by the gain as the callback scales it. Each call runs an engine of
// its own, so calls may follow one another in one process.
std::vector<float> renderPlayedLoop(const RenderOptions& options, const data::DataSet& set);

// The peak table of `set` after the start-up analysis. The shipped set's is
// the text the program prints; a user's set's comes under the set's name
// and each model's line ("model 4, conf2_med (measured): label"), which
// marks the models whose peaks were found as a measured spectrum's. The caller writes it out in one piece, so that a
// failed write is seen with its reason.
std::string peakTable(const data::DataSet& set);
} // namespace skyhum::render
