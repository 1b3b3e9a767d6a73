// The whitespace-table layout, read into an engine: the other layout the
// program's readers once knew beside the shipped fixed-column one. No
// program reads it any more; the engine tests keep it as a second, looser
// way in, whose lines name their own bins and draw a phase each.
#pragma once

#include "engine/engine.h"
#include "engine/phase_generator.h"

#include <filesystem>

namespace skyhum_test
{
// Reads the fifteen slots' files in `folder` as whitespace tables: of each
// line, up to 2999 lines, the first field is a bin and the second its value.
// Each line draws a phase from `phases` and stores its value at that phase
// in `engine`'s model spectrum; a bin outside 0..2998 stores nothing, and a
// bin no line names keeps what it held. Says "read file M" on stdout for
// every model, flushed; a file that cannot be read gives no lines, with one
// line on stderr, and one larger than the reader's bound is read up to it.
void readWhitespaceSpectra(skyhum::engine::Engine& engine, skyhum::engine::PhaseGenerator& phases,
                           const std::filesystem::path& folder);
} // namespace skyhum_test
