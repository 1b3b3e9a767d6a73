// Reading CLASS's spectra for the emulator's tests: the parameter table as
// text, the spectra through zlib, in μK² like the emulator's output.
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
std::string readGzip(const std::filesystem::path& file)
{
    const std::unique_ptr<gzFile_s, int (*)(gzFile)> in(gzopen(file.c_str(), "rb"), gzclose);
    if (!in)
        throw std::runtime_error("cannot open " + file.string());
    std::string text;
    char buffer[1 << 16];
    int count;
    while ((count = gzread(in.get(), buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(count));
    if (count < 0)
        throw std::runtime_error("cannot decompress " + file.string());
    return text;
}
} // namespace

std::vector<ClassModel> readClassModels(const std::filesystem::path& folder)
{
    std::ifstream table(folder / "params.tsv");
    if (!table)
        throw std::runtime_error("cannot open " + (folder / "params.tsv").string());
    std::vector<ClassModel> models;
    std::string line;
    std::getline(table, line);  // the column names
    while (std::getline(table, line))
    {
        std::istringstream fields(line);
        ClassModel model;
        Parameters& p = model.parameters;
        if (fields >> model.name >> p.omegaB >> p.omegaCdm >> p.h >> p.nS >> p.lnAs >> p.tauReio >> p.nUr)
            models.push_back(std::move(model));
    }

    std::istringstream spectra(readGzip(folder / "tt_lensed.txt.gz"));
    std::size_t index = 0;
    constexpr double toMicroKelvinSquared = cmbTemperatureMicroKelvin * cmbTemperatureMicroKelvin;
    while (std::getline(spectra, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string name;
        fields >> name;
        if (index >= models.size() || models[index].name != name)
            throw std::runtime_error(folder.string() + ": spectrum " + name + " is not in params.tsv's order");
        double value;
        while (fields >> value)
            models[index].spectrum.push_back(value * toMicroKelvinSquared);
        ++index;
    }
    if (index != models.size())
        throw std::runtime_error(folder.string() + ": fewer spectra than models");
    return models;
}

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

std::vector<ClassModel> heldOutModels(const std::filesystem::path& folder, const std::set<std::string>& names)
{
    std::vector<ClassModel> chosen;
    for (auto& model : readClassModels(folder))
        if (names.count(model.name))
            chosen.push_back(std::move(model));
    return chosen;
}
} // namespace skyhum::emulator::testing
