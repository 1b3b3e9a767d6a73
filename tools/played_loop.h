// The engine run behind skyhum-render: the program's start-up, then the
// synthesis and the blend the options ask for.
#pragma once

#include "render_options.h"

#include "data/data_set.h"

#include <string>
#include <vector>

namespace skyhum::render
{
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
