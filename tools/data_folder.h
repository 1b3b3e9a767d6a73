// Where the fifteen spectrum files are read from, checked before the engine
// starts, because the engine's reader treats a missing file as silence.
#pragma once

#include <filesystem>

namespace skyhum::render
{
// The folder to read: `requested` (from --data) when it is not empty,
// otherwise CMB_Data beside the running executable. Every one of the fifteen
// files conf1_min.dat .. conf5_max.dat must be a readable file there.
// Throws UsageError for a bad --data folder, std::runtime_error when the
// default folder is incomplete.
std::filesystem::path checkedSpectrumFolder(const std::filesystem::path& requested);
} // namespace skyhum::render
