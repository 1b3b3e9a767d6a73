// A whole data set, loaded from a folder the input is written into. The
// input is a run of files, each its name on the first line and its contents
// after, one from the next parted by a line "%%". A name that is not a plain
// file name gives the slot's own (conf1_min.dat, ...), so a bare spectrum
// fills the slots in order; "skyhum-data.json" is the manifest. Inputs of
// odd length load as a remote request would, through the roots' gate with
// the folder as the root.
#include "fuzz_input.h"

#include "data/data_roots.h"
#include "data/data_set.h"

#include <cmath>
#include <fstream>

namespace
{
bool plainName(std::string_view name)
{
    if (name.empty() || name.size() > 64 || name == "." || name == "..")
        return false;
    for (const char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-'))
            return false;
    return true;
}

void writeFiles(const std::filesystem::path& folder, std::string_view input)
{
    constexpr std::string_view separator = "\n%%\n";
    int slot = 0;
    for (std::size_t start = 0; start <= input.size();)
    {
        const std::size_t end = std::min(input.find(separator, start), input.size());
        std::string_view part = input.substr(start, end - start);
        const std::size_t newline = std::min(part.find('\n'), part.size());
        std::string name(part.substr(0, newline));
        if (plainName(name))
            part.remove_prefix(std::min(newline + 1, part.size()));
        else
            name = skyhum::data::slotName(slot++ % 15) + ".dat";
        std::ofstream(folder / name, std::ios::binary).write(part.data(), static_cast<std::streamsize>(part.size()));
        start = end + separator.size();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace skyhum;
    static const fuzz::ScratchFolder scratch;
    const std::filesystem::path& folder = scratch.emptied();
    writeFiles(folder, fuzz::textOf(data, size));
    data::DataRoots roots;
    roots.add(folder);
    data::FileGate gate;
    if (size % 2 == 1)
        gate = [&roots](const std::filesystem::path& file) { return roots.open(file); };
    try
    {
        const data::DataSet set = data::loadDataSet(folder, gate);
        // What reaches the engine: fifteen full spectra, each value one it
        // can sound.
        for (const auto& file : set.files)
        {
            if (file.values.size() != data::spectrumBins)
                std::abort();
            for (const double value : file.values)
                if (!(std::fabs(value) <= data::largestAmplitude))
                    std::abort();
        }
    }
    catch (const data::DataSetError&)
    {
    }
    return 0;
}
