#include "startup.h"

#include "data/data_location.h"

namespace skyhum::core
{
data::DataSet readSetToPlay(const std::filesystem::path& userFolder)
{
    if (!userFolder.empty())
        return data::loadDataSet(userFolder);
    // Where the set was looked for goes into the warnings only when it was
    // found nowhere, so that they say where to put it.
    const std::string placesLookedIn =
        data::defaultDataFolderFound() ? std::string() : data::describeDefaultDataFolderCandidates();
    return data::readDefaultDataSet(data::defaultDataFolder(), placesLookedIn);
}

engine::Spectra spectraOf(const data::DataSet& set)
{
    engine::Spectra spectra;
    for (int m = 0; m < engine::modelCount; m++)
        spectra[static_cast<size_t>(m)] = set.files[static_cast<size_t>(m)].values;
    return spectra;
}

engine::Engine startEngine(const data::DataSet& set, engine::PlayedLoop& played, std::FILE* peakTableOut)
{
    engine::Engine engine;
    engine.setSpectra(spectraOf(set));
    const engine::PeakTable& peaks = engine.findPeaks();
    if (peakTableOut != nullptr)
    {
        std::fputs(engine::peakTableText(peaks).c_str(), peakTableOut);
        std::fflush(peakTableOut);
    }
    engine.blend(1, 0.0f, played);
    engine.synthesise(engine::SynthesisSettings{});
    return engine;
}

void applyControls(engine::Engine& engine, const Controls& controls, engine::PlayedLoop& played)
{
    engine.synthesise({controls.bandLow, controls.bandHigh, controls.peakWidthFactor});
    engine.blend(controls.configuration, controls.position, played);
}
} // namespace skyhum::core
