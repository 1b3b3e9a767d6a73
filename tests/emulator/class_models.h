// The CLASS models the emulators were trained and validated on, read from
// the repository's copies (emulator/training/class-lhs/ and
// textbook-lhs/), and the names of the ones the trainers held out.
#pragma once

#include "emulator/parameters.h"
#include "emulator/textbook_parameters.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace skyhum::emulator::testing
{
struct ClassModel
{
    std::string name;
    Parameters parameters;
    std::vector<double> spectrum;  // D_l in μK² from l = 2 on
};

struct TextbookModel
{
    std::string name;
    TextbookParameters parameters;
    std::vector<double> spectrum;  // D_l in μK² from l = 2 on
};

// The models of one folder (params.tsv and tt_lensed.txt.gz). Throws
// std::runtime_error when the files are missing or malformed.
std::vector<ClassModel> readClassModels(const std::filesystem::path& folder);
std::vector<TextbookModel> readTextbookModels(const std::filesystem::path& folder);

// The names listed in held_out.txt (lines starting with # are comments).
std::set<std::string> readHeldOutNames(const std::filesystem::path& file);

// The models of `folder` whose names are in `names`.
std::vector<ClassModel> heldOutModels(const std::filesystem::path& folder, const std::set<std::string>& names);
std::vector<TextbookModel> heldOutTextbookModels(const std::filesystem::path& folder,
                                                 const std::set<std::string>& names);
} // namespace skyhum::emulator::testing
