// The shipped set's layout: its slots' file names, the lenient fixed-column
// reader the program has always played its spectra with, and the check for
// files missing from it. Only reads: it hands back values, and the engine
// gives them their phases.
#include "data_set.h"

#include "file_bytes.h"
#include "fixed_column.h"
#include "text_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace skyhum::data
{
namespace
{
// One line on stderr for a file that cannot be read, naming the places
// looked in when the default data set was found in none of them.
void reportUnreadable(const std::filesystem::path& path, const std::string& placesLookedIn)
{
    if (placesLookedIn.empty())
        std::fprintf(stderr, "skyhum: cannot read spectrum file %s\n", path.string().c_str());
    else
        std::fprintf(stderr, "skyhum: cannot read spectrum file %s: looked in %s\n",
                     path.filename().string().c_str(), placesLookedIn.c_str());
}

// One file's values, read as the shipped layout is read: the leading number
// of each value field, 0 where there is none. A file of CR LF records is read
// by line. What would leave the model silent or partial without a word is
// said on stderr: a missing file, a short one, and values too large to sound
// (which would overflow the synthesis), after which the model is silent.
std::vector<double> readFixedColumnValues(const std::filesystem::path& path, const std::string& placesLookedIn)
{
    std::vector<double> values(spectrumBins, 0.0);
    const auto file = readFileBytes(path, fixedColumnByteLimit);
    if (!file.problem.empty())
    {
        reportUnreadable(path, placesLookedIn);
        return values;
    }
    if (file.truncated)
        std::fprintf(stderr,
                     "skyhum: spectrum file %s is larger than %zu bytes; only its first %d records are read\n",
                     path.string().c_str(), fixedColumnByteLimit, spectrumBins);

    const FixedColumnText text(file.bytes);
    for (int k = 0; k < spectrumBins; k++)
        values[static_cast<size_t>(k)] = leadingDecimal(text.field(k, 7, 21));

    if (text.completeRecords() < spectrumBins)
        std::fprintf(stderr, "skyhum: spectrum file %s holds %d of %d records; the bins after them are silent\n",
                     path.string().c_str(), text.completeRecords(), spectrumBins);

    for (int k = 0; k < spectrumBins; k++)
        if (!(std::fabs(values[static_cast<size_t>(k)]) <= largestAmplitude))
        {
            std::fprintf(stderr,
                         "skyhum: spectrum file %s: the value %g of record %d is too large to sound; the model is "
                         "silent\n",
                         path.string().c_str(), values[static_cast<size_t>(k)], k);
            std::fill(values.begin(), values.end(), 0.0);
            break;
        }
    return values;
}

} // namespace

std::filesystem::path slotFile(const std::filesystem::path& folder, int model)
{
    return folder / (slotName(model) + ".dat");
}

std::filesystem::path firstUnreadableFile(const std::filesystem::path& folder)
{
    for (int m = 0; m < engine::modelCount; m++)
    {
        const auto file = folder / (slotName(m) + ".dat");
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error) || !std::ifstream(file).is_open())
            return file;
    }
    return {};
}

DataSet readDefaultDataSet(const std::filesystem::path& folder, const std::string& placesLookedIn)
{
    DataSet set = describeDefaultDataSet(folder);
    for (int m = 0; m < engine::modelCount; m++)
    {
        DataSetFile& file = set.files[static_cast<size_t>(m)];
        file.values = readFixedColumnValues(file.path, placesLookedIn);
    }
    return set;
}

} // namespace skyhum::data
