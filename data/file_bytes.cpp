// Bounded reading of spectrum files.
#include "file_bytes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace skyhum::data
{
FileBytes readFileBytes(const std::filesystem::path& path, size_t limit)
{
    FileBytes result;
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status))
    {
        result.problem = "no such file";
        return result;
    }
    if (!std::filesystem::is_regular_file(status))
    {
        result.problem = std::filesystem::is_directory(status) ? "a folder, not a file" : "not a regular file";
        return result;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
    {
        result.problem = std::strerror(errno);
        return result;
    }
    // Read in steps, so that a small file costs only its size. One byte past
    // the limit tells a file of exactly `limit` bytes from a longer one.
    constexpr size_t step = size_t{1} << 16;
    while (result.bytes.size() <= limit && in)
    {
        const size_t before = result.bytes.size();
        const size_t want = std::min(step, limit + 1 - before);
        result.bytes.resize(before + want);
        in.read(result.bytes.data() + before, static_cast<std::streamsize>(want));
        result.bytes.resize(before + static_cast<size_t>(in.gcount()));
    }
    if (in.bad())
    {
        result.problem = "read error";
        result.bytes.clear();
        return result;
    }
    if (result.bytes.size() > limit)
    {
        result.bytes.resize(limit);
        result.truncated = true;
    }
    return result;
}
} // namespace skyhum::data
