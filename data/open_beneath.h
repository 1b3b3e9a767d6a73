// Opening a file only beneath a folder, resolved by the kernel. It lives on
// its own because only Linux has the call for it: a system without one (the
// browser's) opens nothing beneath a root, as a kernel without openat2
// does, and says why.
#pragma once

#include "file_bytes.h"

#include <filesystem>

namespace skyhum::data
{
// Why nothing a remote request names is read where no call opens a file
// only beneath its folder.
constexpr const char* noOpeningBeneath =
    "this system cannot open a file only beneath its folder (openat2), so no file a remote request names is read";

// `relative` (no "..", as a resolved path has none) opened beneath `root`:
// a path the kernel finds leading out is `outside`, a missing one `missing`.
OpenedFile openBeneath(const std::filesystem::path& root, const std::filesystem::path& relative);
} // namespace skyhum::data
