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
