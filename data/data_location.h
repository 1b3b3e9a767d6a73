// Where the programs find their data: the running executable's folder and
// the places the default data set may lie in, relative to it, so that a
// build tree and an installed tree both work wherever they are.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace skyhum::data
{
// The folder holding the running executable, links resolved. Falls back to
// the current folder when the system cannot say.
std::filesystem::path executableFolder();

// The places a file or folder that ships with the programs is looked for,
// in order: `relative` beside the executable in `executableFolder` (a build
// tree), then ../share/skyhum/`relative` from it (an installed tree). The
// default data set and the emulator's weights are both found this way.
std::vector<std::filesystem::path> shippedPathCandidates(const std::filesystem::path& executableFolder,
                                                         const std::filesystem::path& relative);

// The places the default data set is looked for, in order: CMB_Data beside
// the executable (a build tree), then ../share/skyhum/CMB_Data relative to
// it (an installed tree).
std::vector<std::filesystem::path> defaultDataFolderCandidates();

// The first candidate that is a folder, or the first candidate when none is.
std::filesystem::path defaultDataFolder();

// Whether one of the candidates is a folder.
bool defaultDataFolderFound();

// The candidates as one phrase for messages that name the places tried:
// "A, then B".
std::string describeDefaultDataFolderCandidates();
} // namespace skyhum::data
