// The folders a sender who is not the user (the remote control) may have
// Skyhum read: the roots the user named, and the folder of the shipped sets.
// Paths are compared canonical (symlinks resolved), component by component,
// so neither "..", a symlink nor a shared name prefix ("/data" and
// "/database") leads out of a root. A file is opened beneath its root by the
// kernel, so a symlink changed between the check and the open cannot lead
// out of it either.
#pragma once

#include "file_bytes.h"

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
    // Opens `path` to be read if it lies inside a root: the path is resolved
    // as holds() does, and what of it lies past the root is then resolved
    // again by the kernel, from the root's own descriptor and never above it
    // (openat2 with RESOLVE_BENEATH), so that whatever a symlink says by
    // then, only a file beneath the root is opened. A path outside, or one
    // the kernel finds leading out, is `outside`; a kernel without openat2
    // opens nothing.
    OpenedFile open(const std::filesystem::path& path) const;
    const std::vector<std::filesystem::path>& roots() const { return roots_; }

private:
    std::vector<std::filesystem::path> roots_;
};
} // namespace skyhum::data
