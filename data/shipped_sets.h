// The data sets that ship with the programs, by name. They lie side by side:
// every folder beside the default set's CMB_Data that holds a manifest is
// one (in a build tree beside the executables, installed in
// share/skyhum/). CMB_Data goes by the name "default", every other set by
// its folder's name.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace skyhum::data
{
constexpr const char* defaultSetName = "default";

struct ShippedSet
{
    std::string name;              // "default", "sky", ...
    std::filesystem::path folder;  // where its files are
    std::string title;             // its manifest's name; empty when it gives none
};

// The shipped sets: the default one first, then the others in name order.
// Empty when the default set is found nowhere.
std::vector<ShippedSet> shippedSets();

// Their names as one phrase for messages: "default, sky".
std::string shippedSetNames();

// The folder `--data ARGUMENT` means: the argument itself when it is a
// folder, so that a folder of the user's always wins; otherwise, when it has
// no '/', the shipped set of that name. Throws DataSetError, one line, when
// it is neither.
std::filesystem::path dataSetFolder(const std::string& argument);
} // namespace skyhum::data
