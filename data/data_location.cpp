// Finding the executable's folder and what ships beside it.
#include "data_location.h"

#include <system_error>

namespace skyhum::data
{
// Works out where shipped data may lie, starting from the link /proc/self/exe, which Linux points
// at the running program. The default-folder functions each build the same candidate list afresh
// and test it against the disk, so their answers follow the state of the disk at the time of the
// call.
std::filesystem::path executableFolder()
{
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path(error) : exe.parent_path();
}

std::vector<std::filesystem::path> shippedPathCandidates(const std::filesystem::path& executableFolder,
                                                         const std::filesystem::path& relative)
{
    // The ".." is folded by text alone, without touching the disk: /opt/bin gives
    // /opt/share/skyhum/CMB_Data.
    return {executableFolder / relative, (executableFolder / ".." / "share" / "skyhum" / relative).lexically_normal()};
}

std::vector<std::filesystem::path> defaultDataFolderCandidates()
{
    return shippedPathCandidates(executableFolder(), "CMB_Data");
}

std::filesystem::path defaultDataFolder()
{
    const auto candidates = defaultDataFolderCandidates();
    for (const auto& candidate : candidates)
    {
        std::error_code error;
        // With an error code passed in, a candidate that cannot be examined counts as no folder
        // instead of throwing.
        if (std::filesystem::is_directory(candidate, error))
            return candidate;
    }
    // The list always holds two entries, so front() exists.
    return candidates.front();
}

bool defaultDataFolderFound()
{
    for (const auto& candidate : defaultDataFolderCandidates())
    {
        std::error_code error;
        if (std::filesystem::is_directory(candidate, error))
            return true;
    }
    return false;
}

std::string describeDefaultDataFolderCandidates()
{
    std::string text;
    for (const auto& candidate : defaultDataFolderCandidates())
        text += (text.empty() ? "" : ", then ") + candidate.string();
    return text;
}
} // namespace skyhum::data
