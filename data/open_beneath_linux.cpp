// Opening a file beneath its root with Linux's openat2, which resolves the
// whole path from the root's own descriptor and never above it.
#include "open_beneath.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace skyhum::data
{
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
        opened.problem = noOpeningBeneath;
    else
        opened.problem = opened.missing ? "no such file" : std::strerror(error);
    return opened;
}
} // namespace skyhum::data
