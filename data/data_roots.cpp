// Deciding whether a path lies inside an allowed data folder.
#include "data_roots.h"

#include "open_beneath.h"

#include <algorithm>
#include <system_error>

namespace skyhum::data
{
namespace
{
// The path with every symlink of its existing part resolved and the rest
// made lexically normal; empty when even that fails.
std::filesystem::path resolved(const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    if (error)
        return {};
    // "/data/" and "/data" are one folder.
    if (!full.has_filename() && full.has_relative_path())
        full = full.parent_path();
    return full;
}

bool inside(const std::filesystem::path& path, const std::filesystem::path& root)
{
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p)
        if (p == path.end() || *p != *r)
            return false;
    return true;
}

} // namespace

void DataRoots::add(const std::filesystem::path& root)
{
    std::error_code error;
    if (!std::filesystem::is_directory(root, error))
        return;
    const std::filesystem::path full = resolved(root);
    if (!full.empty() && std::find(roots_.begin(), roots_.end(), full) == roots_.end())
        roots_.push_back(full);
}

bool DataRoots::holds(const std::filesystem::path& path) const
{
    const std::filesystem::path full = resolved(path);
    return !full.empty() &&
           std::any_of(roots_.begin(), roots_.end(), [&](const auto& root) { return inside(full, root); });
}

OpenedFile DataRoots::open(const std::filesystem::path& path) const
{
    const std::filesystem::path full = resolved(path);
    for (const auto& root : roots_)
        if (!full.empty() && inside(full, root))
            return openBeneath(root, full.lexically_relative(root));
    OpenedFile refused;
    refused.outside = true;
    refused.problem = "not inside an allowed data folder";
    return refused;
}
} // namespace skyhum::data
