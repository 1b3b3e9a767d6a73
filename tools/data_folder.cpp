/*
 * Settles which folder the spectra come from and opens each listed file once before returning it.
 * A folder that was asked for is used or refused, with no fall back to the default one. The
 * exception type tells the two cases apart: UsageError for a requested folder, std::runtime_error
 * for the default.
 */
#include "data_folder.h"

#include "data/data_location.h"
#include "engine/engine.h"
#include "render_options.h"

#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace skyhum::render
{
namespace
{
// The first of the fifteen files that is missing or unreadable in folder,
// or the empty path when all are there.
std::filesystem::path firstMissingFile(const std::filesystem::path& folder)
{
    for (int m = 0; file_names[m] != nullptr; m++)
    {
        // Only the last part of each listed name counts, so any directory in it is dropped and the
        // file must lie directly in folder. A null pointer ends the list.
        const auto file = folder / std::filesystem::path(file_names[m]).filename();
        std::error_code error;
        // With an error_code, is_regular_file returns false instead of throwing. The trial opening
        // then catches a file that exists but cannot be read.
        if (!std::filesystem::is_regular_file(file, error) || !std::ifstream(file).is_open())
            return file;
    }
    return {};
}
} // namespace

std::filesystem::path checkedSpectrumFolder(const std::filesystem::path& requested)
{
    const std::string expected = "conf1_min.dat .. conf5_max.dat";
    if (!requested.empty())
    {
        std::error_code error;
        if (!std::filesystem::is_directory(requested, error))
            throw UsageError("--data must be a folder holding " + expected + " (got '" +
                             requested.string() + "', which is not a folder)");
        const auto missing = firstMissingFile(requested);
        if (!missing.empty())
            throw UsageError("--data must be a folder holding " + expected + " (cannot read '" +
                             missing.string() + "')");
        return requested;
    }

    if (!skyhum::data::defaultDataFolderFound())
        throw std::runtime_error("cannot find the spectra: looked in " +
                                 skyhum::data::describeDefaultDataFolderCandidates() +
                                 " (give the folder of the fifteen files with --data DIR)");
    const auto folder = skyhum::data::defaultDataFolder();
    const auto missing = firstMissingFile(folder);
    if (!missing.empty())
        throw std::runtime_error("cannot read the spectrum file '" + missing.string() +
                                 "' (give the folder of the fifteen files with --data DIR)");
    return folder;
}
} // namespace skyhum::render
