// Finding the shipped sets beside the default one.
#include "shipped_sets.h"

#include "data_location.h"
#include "data_set.h"
#include "manifest.h"
#include "printable_text.h"

#include <algorithm>
#include <system_error>

namespace skyhum::data
{
namespace
{
bool isFolder(const std::filesystem::path& path)
{
    // With an error code passed in, a path that is missing or cannot be examined gives false
    // instead of an exception.
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

bool hasManifest(const std::filesystem::path& folder)
{
    std::error_code error;
    return std::filesystem::is_regular_file(folder / manifestName, error);
}

// A set's title for lists; a manifest that cannot be read has none (loading
// the set will say what is wrong with it).
std::string titleOf(const std::filesystem::path& folder)
{
    try
    {
        return readManifest(folder).name;
    }
    catch (const ManifestError&)
    {
        return {};
    }
}
} // namespace

std::vector<ShippedSet> shippedSets()
{
    if (!defaultDataFolderFound())
        return {};
    const std::filesystem::path defaultFolder = defaultDataFolder();
    // The default set is listed without asking for a manifest; one that cannot be read only leaves
    // its title empty.
    std::vector<ShippedSet> sets{{defaultSetName, defaultFolder, titleOf(defaultFolder)}};

    std::vector<ShippedSet> others;
    std::error_code error;
    // A folder that cannot be opened, or a step that fails, ends the scan quietly, and the sets
    // gathered so far are still returned.
    for (std::filesystem::directory_iterator entry(defaultFolder.parent_path(), error), end; !error && entry != end;
         entry.increment(error))
    {
        const std::filesystem::path folder = entry->path();
        const std::string name = folder.filename().string();
        // The default set already heads the list. A sibling folder named "default" is passed over
        // as well, since two sets would then answer to one name.
        if (folder.filename() == defaultFolder.filename() || name == defaultSetName || !isFolder(folder) ||
            !hasManifest(folder))
            continue;
        others.push_back({name, folder, titleOf(folder)});
    }
    // Directory order is unspecified, so the names are sorted to keep lists and messages stable.
    // The default set stays outside the sort and so remains first.
    std::sort(others.begin(), others.end(), [](const ShippedSet& a, const ShippedSet& b) { return a.name < b.name; });
    sets.insert(sets.end(), others.begin(), others.end());
    return sets;
}

std::string shippedSetNames()
{
    std::string names;
    for (const ShippedSet& set : shippedSets())
        names += (names.empty() ? "" : ", ") + set.name;
    return names.empty() ? "none found" : names;
}

std::filesystem::path dataSetFolder(const std::string& argument)
{
    if (isFolder(argument))
        return argument;
    if (argument.find('/') == std::string::npos)
        for (const ShippedSet& set : shippedSets())
            if (set.name == argument)
                return set.folder;
    // The whole message is escaped, because both the argument and the folder names in it may hold
    // control characters.
    throw DataSetError(printableText("'" + argument + "' is neither a folder nor a shipped data set (shipped sets: " +
                                     shippedSetNames() + ")"));
}
} // namespace skyhum::data
