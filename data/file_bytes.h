// Reading a spectrum file's bytes with a bound, so that a huge file (or a
// device that never ends) costs no more memory than its layout can use.
#pragma once

#include "cl_file.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace skyhum::data
{
// 2999 fixed-column records of up to 53 characters (CR LF ends), each
// character up to 4 bytes, plus a byte-order mark: every field the reader
// can use lies within this many bytes, whatever the encoding.
constexpr size_t fixedColumnByteLimit = 4 * 53 * spectrumBins + 4;

// Whitespace tables: far more than any spectrum up to l = 2998 needs, even
// with long comments and many columns.
constexpr size_t tableByteLimit = size_t{64} << 20;

struct FileBytes
{
    std::string bytes;      // at most the limit
    bool truncated = false; // the file holds more than was read
    std::string problem;    // why nothing could be read; empty on success
};

// An open file, closed with its owner. Reading what was opened, rather than
// opening a path again, is what keeps a check made at the open true.
class FileDescriptor
{
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
};

// A file opened to be read, or why it was not.
struct OpenedFile
{
    FileDescriptor file;
    bool outside = false; // refused: it lies outside the folders allowed
    bool missing = false; // there is no such file
    std::string problem;  // why it is not open; empty when it is
};

// The flags every file to be read is opened with: read only, never made the
// terminal of the process, and without waiting for a writer (a FIFO), since
// what was opened is checked to be a regular file before anything is read.
int readOpenFlags();

// Opens `path` to be read. A device is not opened at all (opening some does
// something) and gives a problem.
OpenedFile openForReading(const std::filesystem::path& path);

// Reads at most `limit` bytes of a regular file. Anything else (a missing
// file, a folder, a device, a FIFO) gives a problem and no bytes.
FileBytes readFileBytes(const std::filesystem::path& path, size_t limit);
// The same from a file already opened: what was opened is what is read.
FileBytes readFileBytes(const OpenedFile& file, size_t limit);
} // namespace skyhum::data
