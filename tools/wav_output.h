// The rendered loop as WAV bytes. The length of the output is known before
// the first byte is written, so the header goes first with its final sizes
// and the file can be written front to back, also into a pipe. The layout is
// the one libsndfile writes (with its PEAK chunk left out, which would carry
// a time stamp), so a render gives the same bytes every time.
#pragma once

#include "output_target.h"
#include "render_options.h"

#include <vector>

namespace skyhum::render
{
// Writes `loops` copies of `loop` (mono samples) to `target` as a stereo
// WAV file with both channels equal, at `rate` frames per second. Throws
// OutputError.
void writeStereoWav(OutputTarget& target, const std::vector<float>& loop, int loops, int rate,
                    SampleFormat format);
} // namespace skyhum::render
