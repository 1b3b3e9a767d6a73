// The folders a sender who is not the user (the remote control) may have
// Skyhum read: the roots the user named, and the folder of the shipped sets.
// Paths are compared canonical (symlinks resolved), component by component,
// so neither "..", a symlink nor a shared name prefix ("/data" and
// "/database") leads out of a root.
#pragma once

#include <filesystem>
#include <vector>

namespace skyhum::data
{
class DataRoots
{
public:
    // A root that does not exist is left out: nothing can lie under it.
    void add(const std::filesystem::path& root);
    // Whether `path` (a folder or a file, which need not exist) lies inside
    // a root or is one.
    bool holds(const std::filesystem::path& path) const;
    const std::vector<std::filesystem::path>& roots() const { return roots_; }

private:
    std::vector<std::filesystem::path> roots_;
};
} // namespace skyhum::data
