// Reading CLASS's spectra for the emulators' tests: the parameter table as
// text, the spectra through zlib, in μK² like the emulators' output.
#include "class_models.h"

#include "emulator/emulator.h"

#include <zlib.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace skyhum::emulator::testing
{
namespace
{
// Returns the whole decompressed text in one string, or throws if the file cannot be opened or
// read.
std::string readGzip(const std::filesystem::path& file)
{
    // Closes the file on each way out, the throw below included; the deleter is not run for a null
    // handle.
    const std::unique_ptr<gzFile_s, int (*)(gzFile)> in(gzopen(file.c_str(), "rb"), gzclose);
    if (!in)
        throw std::runtime_error("cannot open " + file.string());
    std::string text;
    char buffer[1 << 16];
    int count;
    // gzread gives the bytes read, 0 at the end and a negative number on an error. Both of the
    // latter end the loop, so the sign is looked at afterwards.
    while ((count = gzread(in.get(), buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(count));
    if (count < 0)
        throw std::runtime_error("cannot decompress " + file.string());
    return text;
}

// The parameter table's rows (name, then its numbers) and each model's
// spectrum, in that order; the models of both boxes are written alike.
struct Table
{
    // The three vectors run in parallel: index i is the same model in each once `readTable` has
    // returned.
    std::vector<std::string> names;
    std::vector<std::vector<double>> parameters;
    std::vector<std::vector<double>> spectra;
};

// `parameterColumns` is the count of numbers read after the name; columns beyond it are ignored.
// Names and numbers are split at white space, so a name cannot contain a blank.
Table readTable(const std::filesystem::path& folder, std::size_t parameterColumns)
{
    std::ifstream table(folder / "params.tsv");
    if (!table)
        throw std::runtime_error("cannot open " + (folder / "params.tsv").string());
    Table read;
    std::string line;
    std::getline(table, line);  // the column names
    while (std::getline(table, line))
    {
        std::istringstream fields(line);
        std::string name;
        std::vector<double> row(parameterColumns);
        fields >> name;
        for (auto& value : row)
            fields >> value;
        // The stream has failed if the name or a number was missing, so a blank or short row is
        // left out: with three columns, "a 0.7 0.3" is dropped. If the spectra still hold that
        // model, the check of names below throws.
        if (fields)
        {
            read.names.push_back(name);
            read.parameters.push_back(row);
        }
    }

    std::istringstream spectra(readGzip(folder / "tt_lensed.txt.gz"));
    // Squared because a power spectrum goes with the square of the temperature.
    constexpr double toMicroKelvinSquared = cmbTemperatureMicroKelvin * cmbTemperatureMicroKelvin;
    while (std::getline(spectra, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string name;
        fields >> name;
        // The count of spectra stored so far is the row this one must belong to. With three rows,
        // a fourth spectrum gets index 3 and is refused before `names` is read out of range.
        const std::size_t index = read.spectra.size();
        if (index >= read.names.size() || read.names[index] != name)
            throw std::runtime_error(folder.string() + ": spectrum " + name + " is not in params.tsv's order");
        std::vector<double> spectrum;
        double value;
        // Ends at the end of the line or at the first field that is not a number; the length is
        // not checked here.
        while (fields >> value)
            spectrum.push_back(value * toMicroKelvinSquared);
        read.spectra.push_back(std::move(spectrum));
    }
    // Only too few can be left to find, since a surplus spectrum has already thrown in the loop.
    if (read.spectra.size() != read.names.size())
        throw std::runtime_error(folder.string() + ": fewer spectra than models");
    return read;
}
} // namespace

// Each kept row holds exactly `parameterCount` numbers, so v[0] to v[6] exist. The spectra are
// moved out of the local table, which is not used again.
std::vector<ClassModel> readClassModels(const std::filesystem::path& folder)
{
    auto table = readTable(folder, parameterCount);
    std::vector<ClassModel> models;
    for (std::size_t i = 0; i < table.names.size(); ++i)
    {
        const auto& v = table.parameters[i];
        models.push_back({table.names[i], {v[0], v[1], v[2], v[3], v[4], v[5], v[6]}, std::move(table.spectra[i])});
    }
    return models;
}

std::vector<TextbookModel> readTextbookModels(const std::filesystem::path& folder)
{
    auto table = readTable(folder, textbookParameterCount);
    std::vector<TextbookModel> models;
    for (std::size_t i = 0; i < table.names.size(); ++i)
    {
        const auto& v = table.parameters[i];
        models.push_back({table.names[i], {v[0], v[1], v[2]}, std::move(table.spectra[i])});
    }
    return models;
}

// Lines are taken whole and later compared exactly, so a trailing blank would make a name match no
// model. Repeated names collapse into one.
std::set<std::string> readHeldOutNames(const std::filesystem::path& file)
{
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error("cannot open " + file.string());
    std::set<std::string> names;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#')
            names.insert(line);
    return names;
}

namespace
{
// Keeps the models' own order, not that of the set. A name without a model is passed over
// silently, so a caller that needs all of them has to check the count. Taken by value so that the
// chosen models can be moved out.
template <typename Model>
std::vector<Model> named(std::vector<Model> models, const std::set<std::string>& names)
{
    std::vector<Model> chosen;
    for (auto& model : models)
        if (names.count(model.name))
            chosen.push_back(std::move(model));
    return chosen;
}
} // namespace

// Reads the entire folder before choosing, so a mismatch between table and spectra throws even if
// it concerns a model that is not held out.
std::vector<ClassModel> heldOutModels(const std::filesystem::path& folder, const std::set<std::string>& names)
{
    return named(readClassModels(folder), names);
}

std::vector<TextbookModel> heldOutTextbookModels(const std::filesystem::path& folder,
                                                 const std::set<std::string>& names)
{
    return named(readTextbookModels(folder), names);
}
} // namespace skyhum::emulator::testing

