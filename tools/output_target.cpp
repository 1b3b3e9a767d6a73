#include "output_target.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>

namespace skyhum::render
{
namespace
{
// The temporary file's path while one exists, for the signal handler, which
// may only read plain memory and call async-signal-safe functions.
std::array<char, PATH_MAX + 1> pendingPath{};
volatile sig_atomic_t pendingSet = 0;

constexpr std::array<int, 4> interruptions{SIGINT, SIGTERM, SIGHUP, SIGPIPE};

extern "C" void removePendingAndEnd(int number)
{
    if (pendingSet != 0)
        unlink(pendingPath.data());
    // The signal stays blocked while this handler runs; it is delivered
    // again, with the default action, as soon as the handler returns.
    signal(number, SIG_DFL);
    raise(number);
}

// Blocks the interrupting signals for its lifetime, so that the handler
// never sees a half-recorded path or one already renamed away.
class InterruptionsHeld
{
public:
    InterruptionsHeld()
    {
        sigset_t set;
        sigemptyset(&set);
        for (const int number : interruptions)
            sigaddset(&set, number);
        pthread_sigmask(SIG_BLOCK, &set, &saved_);
    }
    ~InterruptionsHeld() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    InterruptionsHeld(const InterruptionsHeld&) = delete;
    InterruptionsHeld& operator=(const InterruptionsHeld&) = delete;

private:
    sigset_t saved_;
};

std::string systemError(int error = errno)
{
    return std::strerror(error);
}

// Files are created with the permissions the user's umask gives new files,
// not the owner-only mode mkstemp uses.
mode_t newFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Follows `name` through symlinks to the path that finally names a file, or
// names nothing yet. Sets `info` (when `exists`) to that file's status.
std::filesystem::path finalTarget(std::filesystem::path name, struct stat& info, bool& exists,
                                  const std::string& description)
{
    for (int hops = 0; hops < 40; hops++)
    {
        if (lstat(name.c_str(), &info) != 0)
        {
            if (errno != ENOENT)
                throw OutputError("cannot write " + description + ": " + systemError());
            exists = false;
            return name;
        }
        if (!S_ISLNK(info.st_mode))
        {
            exists = true;
            return name;
        }
        std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1, '\0');
        const ssize_t length = readlink(name.c_str(), link.data(), link.size());
        if (length < 0)
            throw OutputError("cannot write " + description + ": " + systemError());
        link.resize(static_cast<std::size_t>(length));
        const std::filesystem::path next(link);
        name = next.is_absolute() ? next : name.parent_path() / next;
    }
    throw OutputError("cannot write " + description + ": " + systemError(ELOOP));
}
} // namespace

void removeTemporaryOnInterrupt()
{
    for (const int number : interruptions)
    {
        struct sigaction current{};
        if (sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action{};
        action.sa_handler = removePendingAndEnd;
        sigemptyset(&action.sa_mask);
        sigaction(number, &action, nullptr);
    }
}

OutputTarget::OutputTarget(const std::string& name, Destination destination)
{
    const bool fileOnly = destination == Destination::RegularFile;
    if (name == "-" && fileOnly)
        throw OutputNotAFile("cannot write standard output: a movie or a picture goes to a regular file");
    if (name == "-")
    {
        description_ = "standard output";
        fd_ = STDOUT_FILENO;
        ownsFd_ = false;
        return;
    }

    description_ = "'" + name + "'";
    struct stat info{};
    bool exists = false;
    const std::filesystem::path target = finalTarget(name, info, exists, description_);
    if (!exists)
        openRegular(target, false, 0);
    else if (S_ISDIR(info.st_mode))
        fail("it is a folder");
    else if (S_ISREG(info.st_mode))
        openRegular(target, true, info.st_mode & 07777);
    else if (fileOnly)
        throw OutputNotAFile("cannot write " + description_ +
                             ": it is not a regular file, and a movie or a picture goes to a regular file");
    else
        openStraight(target, S_ISSOCK(info.st_mode));
}

OutputTarget::~OutputTarget()
{
    if (fd_ >= 0 && ownsFd_)
        close(fd_);
    if (!temporary_.empty())
    {
        const InterruptionsHeld held;
        unlink(temporary_.c_str());
        pendingSet = 0;
    }
}

void OutputTarget::fail(const std::string& reason) const
{
    throw OutputError("cannot write " + description_ + ": " + reason);
}

// A short hidden name, so that any target name the file system accepts
// still leaves room for it.
void OutputTarget::openRegular(const std::filesystem::path& target, bool exists, unsigned mode)
{
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::string name = (folder / ".skyhum-render-XXXXXX").string();
    if (name.size() >= pendingPath.size())
        fail(systemError(ENAMETOOLONG));
    {
        const InterruptionsHeld held;
        fd_ = mkostemp(name.data(), O_CLOEXEC);
        if (fd_ < 0)
            fail(systemError());
        temporary_ = name;
        std::memcpy(pendingPath.data(), name.c_str(), name.size() + 1);
        pendingSet = 1;
    }
    final_ = target;
    // A replaced file keeps its permissions; a new one gets the umask's.
    if (fchmod(fd_, exists ? static_cast<mode_t>(mode) : newFileMode()) != 0)
    {
        // The constructor fails, so no destructor will remove the file.
        const std::string reason = systemError();
        const InterruptionsHeld held;
        close(fd_);
        unlink(temporary_.c_str());
        pendingSet = 0;
        fail(reason);
    }
}

void OutputTarget::openStraight(const std::filesystem::path& target, bool socket)
{
    if (!socket)
    {
        fd_ = open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0)
            fail(systemError());
        return;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (target.native().size() >= sizeof address.sun_path)
        fail(systemError(ENAMETOOLONG));
    std::memcpy(address.sun_path, target.c_str(), target.native().size() + 1);
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        fail(systemError());
    if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    {
        const std::string reason = systemError();
        close(fd_);
        fail(reason);
    }
}

void OutputTarget::write(const void* bytes, std::size_t size)
{
    const auto* next = static_cast<const char*>(bytes);
    while (size > 0)
    {
        const ssize_t written = ::write(fd_, next, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            fail(systemError());
        if (written == 0)
            fail(systemError(EIO));
        next += written;
        size -= static_cast<std::size_t>(written);
    }
}

std::int64_t OutputTarget::seek(std::int64_t offset, int whence)
{
    if (temporary_.empty())
        fail(systemError(ESPIPE));
    const off_t position = lseek(fd_, static_cast<off_t>(offset), whence);
    if (position < 0)
        fail(systemError());
    return position;
}

std::int64_t OutputTarget::size() const
{
    struct stat info{};
    if (temporary_.empty() || fstat(fd_, &info) != 0)
        fail(systemError(temporary_.empty() ? ESPIPE : errno));
    return info.st_size;
}

void OutputTarget::commit()
{
    if (ownsFd_)
    {
        // Some file systems report a failed write only when the file closes.
        const int fd = fd_;
        fd_ = -1;
        if (close(fd) != 0)
            fail(systemError());
    }
    if (temporary_.empty())
        return;
    const InterruptionsHeld held;
    if (std::rename(temporary_.c_str(), final_.c_str()) != 0)
        fail(systemError());
    temporary_.clear();
    pendingSet = 0;
}
} // namespace skyhum::render
