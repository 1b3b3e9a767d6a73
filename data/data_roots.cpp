// Deciding whether a path lies inside an allowed data folder.
#include "data_roots.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>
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

// `relative` (no "..", as the resolved path has none) opened beneath `root`.
OpenedFile openBeneath(const std::filesystem::path& root, const std::filesystem::path& relative)
{
    OpenedFile opened;
    const FileDescriptor folder(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
    {
        opened.problem = std::strerror(errno);
        return opened;
    }
    open_how how{};
    how.flags = static_cast<unsigned long long>(readOpenFlags());
    // An absolute symlink or one climbing above the root fails (EXDEV), and
    // /proc's links, which name files by no path at all, fail too (ELOOP).
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const std::string name = relative.empty() ? "." : relative.string();
    long fd = -1;
    // EAGAIN: a rename elsewhere raced the walk, and the kernel asks for
    // another one rather than vouch for it.
    for (int attempt = 0; attempt < 8; attempt++)
    {
        fd = ::syscall(SYS_openat2, folder.get(), name.c_str(), &how, sizeof how);
        if (fd >= 0 || errno != EAGAIN)
            break;
    }
    if (fd >= 0)
    {
        opened.file = FileDescriptor(static_cast<int>(fd));
        return opened;
    }
    const int error = errno;
    opened.outside = error == EXDEV;
    opened.missing = error == ENOENT || error == ENOTDIR;
    if (error == ENOSYS)
        opened.problem = "this system cannot open a file only beneath its folder (openat2), so no file "
                         "a remote request names is read";
    else
        opened.problem = opened.missing ? "no such file" : std::strerror(error);
    return opened;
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
