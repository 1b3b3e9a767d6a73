// The engine run behind skyhum-render: the program's start-up work, then the
// synthesis and the blend the options ask for.
#pragma once

#include "render_options.h"

#include <filesystem>
#include <string>
#include <vector>

namespace skyhum::render
{
// One loop of 17988 samples at 5996 per second, exactly as the program's
// audio callback plays it: float(gain * sound_out[t]), with the engine run as
// the program runs it, so the random phases are drawn in the same order.
// `spectra` is the folder of the fifteen spectrum files. Must be called once
// per process, while the peak tables are still empty as at program load; it
// starts the engine's generator over itself. The peak table that the
// analysis prints is kept off standard output.
std::vector<float> renderPlayedLoop(const RenderOptions& options, const std::filesystem::path& spectra);

// Reads the spectra in `spectra` (or the user's set, when one is in use),
// runs the peak analysis and returns the table it prints; a user's set's
// table comes under its name and each model's label. The caller writes it
// out in one piece, so that a failed write is seen with its reason.
std::string peakTable(const std::filesystem::path& spectra);
} // namespace skyhum::render
