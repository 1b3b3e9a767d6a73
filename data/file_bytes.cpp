// Bounded reading of spectrum files.
#include "file_bytes.h"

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
    // One byte past the limit tells a file of exactly `limit` bytes from a
    // longer one.
    result.bytes.resize(limit + 1);
    in.read(result.bytes.data(), static_cast<std::streamsize>(limit + 1));
    if (in.bad())
    {
        result.problem = "read error";
        result.bytes.clear();
        return result;
    }
    result.bytes.resize(static_cast<size_t>(in.gcount()));
    if (result.bytes.size() > limit)
    {
        result.bytes.resize(limit);
        result.truncated = true;
    }
    return result;
}
} // namespace skyhum::data
