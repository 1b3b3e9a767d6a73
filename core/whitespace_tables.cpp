/*
 * Reads a folder's whitespace tables, hands every model's lines to the engine in one call, then
 * reports the models on stdout in index order.
 */
#include "whitespace_tables.h"

#include "data/data_set.h"

#include <cstdio>

namespace skyhum::core
{
void readWhitespaceSpectra(engine::Engine& engine, const std::filesystem::path& folder)
{
    const auto tables = data::readWhitespaceTables(folder);
    std::array<engine::SpectrumLines, engine::modelCount> lines;
    for (int m = 0; m < engine::modelCount; m++)
        lines[static_cast<size_t>(m)] = tables[static_cast<size_t>(m)];
    engine.setSpectrumLines(lines);
    // Runs after setSpectrumLines, so an exception up to there leaves no "read file" line printed.
    for (int m = 0; m < engine::modelCount; m++)
    {
        std::printf("read file %d\n", m);
        std::fflush(stdout);
    }
}
} // namespace skyhum::core
