// Bounded reading of spectrum files.
#include "file_bytes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace skyhum::data
{
// Opens a file once and reads up to a given number of bytes from the descriptor it holds.
// openForReading turns a path into an OpenedFile that carries either an open descriptor or a
// problem text. readFileBytes then checks that descriptor with fstat before it reads from it.
// FileDescriptor closes what it owns when it is destroyed or assigned over; -1 means it owns
// nothing.
FileDescriptor::~FileDescriptor()
{
    if (fd_ >= 0)
        ::close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    // Without this test, assigning an object to itself would close the descriptor and then keep
    // its dead number.
    if (this != &other)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

int readOpenFlags()
{
    return O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
}

OpenedFile openForReading(const std::filesystem::path& path)
{
    OpenedFile opened;
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    // A path that does not exist passes this test, so that open sets the errno that is examined
    // below. A folder passes too and is turned away after fstat.
    if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
        !std::filesystem::is_directory(status))
    {
        opened.problem = "not a regular file";
        return opened;
    }
    opened.file = FileDescriptor(::open(path.c_str(), readOpenFlags()));
    if (!opened.file.isOpen())
    {
        // errno is still the one open left: a failed open gives -1, and no close is called for
        // that value.
        opened.missing = errno == ENOENT || errno == ENOTDIR;
        opened.problem = opened.missing ? "no such file" : std::strerror(errno);
    }
    return opened;
}

FileBytes readFileBytes(const std::filesystem::path& path, size_t limit)
{
    return readFileBytes(openForReading(path), limit);
}

FileBytes readFileBytes(const OpenedFile& opened, size_t limit)
{
    FileBytes result;
    if (!opened.file.isOpen())
    {
        result.problem = opened.problem.empty() ? "not opened" : opened.problem;
        return result;
    }
    const FileDescriptor& file = opened.file;
    struct stat status;
    if (::fstat(file.get(), &status) != 0)
    {
        result.problem = std::strerror(errno);
        return result;
    }
    if (!S_ISREG(status.st_mode))
    {
        result.problem = S_ISDIR(status.st_mode) ? "a folder, not a file" : "not a regular file";
        return result;
    }
    // Read in steps, so that a small file costs only its size. One byte past
    // the limit tells a file of exactly `limit` bytes from a longer one.
    constexpr size_t step = size_t{1} << 16;
    while (result.bytes.size() <= limit)
    {
        const size_t before = result.bytes.size();
        // With a limit of 100 the first request is for 101 bytes. A file of 100 then gives 0 on
        // the next read and is whole; one of 101 ends the loop and is cut to 100 as truncated.
        const size_t want = std::min(step, limit + 1 - before);
        result.bytes.resize(before + want);
        const ssize_t got = ::read(file.get(), result.bytes.data() + before, want);
        if (got < 0 && errno == EINTR)
        {
            // Drops the unfilled tail, since the next round takes the size as the count of bytes
            // read.
            result.bytes.resize(before);
            continue;
        }
        if (got < 0)
        {
            result.problem = "read error";
            result.bytes.clear();
            return result;
        }
        result.bytes.resize(before + static_cast<size_t>(got));
        if (got == 0)
            break;
    }
    if (result.bytes.size() > limit)
    {
        result.bytes.resize(limit);
        result.truncated = true;
    }
    return result;
}
} // namespace skyhum::data
