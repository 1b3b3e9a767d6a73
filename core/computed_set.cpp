// Turning a universe description into a data set with the emulator.
#include "computed_set.h"

#include "universe_set.h"

#include "data/data_location.h"
#include "data/set_warnings.h"

#include <algorithm>
#include <sstream>

namespace skyhum::core
{
namespace
{
constexpr const char* defaultUniverseName = "Planck 2018 best fit";
} // namespace

emulator::Weights shippedWeights()
{
    return emulator::Weights::fromFirstFound(
        data::shippedPathCandidates(data::executableFolder(), emulator::shippedWeightsPath));
}

emulator::TextbookWeights shippedTextbookWeights()
{
    return emulator::TextbookWeights::fromFirstFound(
        data::shippedPathCandidates(data::executableFolder(), emulator::shippedTextbookWeightsPath));
}

std::vector<double> spectrumBins(emulator::Emulator& emulator, const emulator::Parameters& parameters)
{
    const std::vector<double>& emulated = emulator.spectrum(parameters);
    std::vector<double> bins(data::spectrumBins, 0.0);
    for (int l = emulator::firstMultipole; l < data::spectrumBins; l++)
        bins[static_cast<std::size_t>(l)] = emulated[static_cast<std::size_t>(l - emulator::firstMultipole)];
    return bins;
}

std::string universeName(std::string_view text)
{
    std::istringstream fields{std::string(text)};
    std::string name;
    std::string field;
    while (fields >> field)
        name += (name.empty() ? "" : " ") + field;
    return name.empty() ? defaultUniverseName : name;
}

data::DataSet computedSet(const UniverseDescription& description, const std::string& name,
                          emulator::Emulator& emulator)
{
    data::DataSet set;
    set.name = name;
    set.isDefault = false;
    set.tCmb = emulator::cmbTemperatureMicroKelvin * 1e-6;
    set.oneUniverse = description.isPoint();
    for (int c = 1; c <= setConfigurations; c++)
        set.configurations[static_cast<std::size_t>(c - 1)] = configurationLabel(description, c);
    for (int v = 0; v < setVariants; v++)
        set.variants[static_cast<std::size_t>(v)] = variantLabel(description, v);

    const auto points = setPoints(description);
    for (std::size_t m = 0; m < setModels; m++)
    {
        data::DataSetFile& file = set.files[m];
        file.format = data::SpectrumFormat::Emulated;
        file.lowest = emulator::firstMultipole;
        file.highest = emulator::lastMultipole;
        // A point's fifteen models are one spectrum: emulated once.
        file.values = m > 0 && description.isPoint() ? set.files[0].values : spectrumBins(emulator, points[m]);
    }
    set.warnings = data::loudnessWarnings(set);
    return set;
}

data::DataSet computedSet(std::string_view text, emulator::Emulator& emulator)
{
    return computedSet(parseUniverse(text), universeName(text), emulator);
}
} // namespace skyhum::core
