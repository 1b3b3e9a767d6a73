// The spectra of a folder of whitespace tables, read into an engine: the
// other layout the program's readers have always known, beside the shipped
// fixed-column one.
#pragma once

#include "engine/engine.h"

#include <filesystem>

namespace skyhum::core
{
// Reads the fifteen slots' files in `folder` as whitespace tables (see
// data::readWhitespaceTables) and gives their lines to the engine, one phase
// drawn per line. Says "read file M" on stdout for every model, flushed, as
// this reader always has, so that a script driving the program can follow
// it; files that cannot be read are said on stderr.
void readWhitespaceSpectra(engine::Engine& engine, const std::filesystem::path& folder);
} // namespace skyhum::core
