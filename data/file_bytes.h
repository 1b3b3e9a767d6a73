// Reading a spectrum file's bytes with a bound, so that a huge file (or a
// device that never ends) costs no more memory than its layout can use.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace skyhum::data
{
// 2999 fixed-column records of up to 53 characters (CR LF ends), each
// character up to 4 bytes, plus a byte-order mark: every field the reader
// can use lies within this many bytes, whatever the encoding.
constexpr size_t fixedColumnByteLimit = 4 * 53 * 2999 + 4;

// Whitespace tables: far more than any spectrum up to l = 2998 needs, even
// with long comments and many columns.
constexpr size_t tableByteLimit = size_t{64} << 20;

struct FileBytes
{
    std::string bytes;      // at most the limit
    bool truncated = false; // the file holds more than was read
    std::string problem;    // why nothing could be read; empty on success
};

// Reads at most `limit` bytes of a regular file. Anything else (a missing
// file, a folder, a device, a FIFO) gives a problem and no bytes.
FileBytes readFileBytes(const std::filesystem::path& path, size_t limit);
} // namespace skyhum::data
