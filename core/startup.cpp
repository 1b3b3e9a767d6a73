/*
 * Reads the data set to play and turns it into an engine that has made its first synthesis pass. A
 * set from readSetToPlay goes to startEngine, which uses the other functions here for the spectra,
 * the measured flags and the table's text. Models are matched by index alone: entry m of the set's
 * files fills entry m of the spectra and of the flags. The set is only read, and the finished
 * engine belongs to the caller.
 */
#include "startup.h"

#include "data/data_location.h"
#include "data/printable_text.h"
#include "data/shipped_sets.h"

#include <algorithm>

namespace skyhum::core
{
data::DataSet readSetToPlay(const std::filesystem::path& userFolder)
{
    if (!userFolder.empty())
        return data::loadDataSet(data::dataSetFolder(userFolder.string()));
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
    {
        const data::DataSetFile& file = set.files[static_cast<size_t>(m)];
        engine::Spectrum& spectrum = spectra[static_cast<size_t>(m)];
        spectrum = file.values;
        // Works on the copy, so the set keeps its values: a measured -3.0 becomes 0.0 here, while
        // a negative value in an unmeasured file passes through unchanged.
        if (file.measured)
            std::replace_if(spectrum.begin(), spectrum.end(), [](double value) { return value < 0.0; }, 0.0);
    }
    return spectra;
}

engine::MeasuredModels measuredModelsOf(const data::DataSet& set)
{
    engine::MeasuredModels measured{};
    for (int m = 0; m < engine::modelCount; m++)
        measured[static_cast<size_t>(m)] = set.files[static_cast<size_t>(m)].measured;
    return measured;
}

std::string peakTableText(const data::DataSet& set, const engine::PeakTable& peaks)
{
    // Model 0 stands for all the models, which are the same spectrum here.
    if (set.oneUniverse)
        return "universe: " + data::printableText(set.name) + "\n" + engine::modelPeakText(peaks, 0);
    return engine::peakTableText(peaks);
}

engine::Engine startEngine(const data::DataSet& set, engine::PlayedLoop& played, std::FILE* peakTableOut)
{
    engine::Engine engine;
    if (set.oneUniverse)
        engine.keepFullScale(set.oneUniverseFullScale);
    engine.setSpectra(spectraOf(set));
    // The analysis runs even when peakTableOut is null; only the printing is skipped.
    const engine::PeakTable& peaks = engine.findPeaks(measuredModelsOf(set));
    if (peakTableOut != nullptr)
    {
        std::fputs(peakTableText(set, peaks).c_str(), peakTableOut);
        std::fflush(peakTableOut);
    }
    // Must come before synthesise: once loops exist, this blend would no longer be silent.
    engine.blend(1, 0.0f, played);
    // Counts as pass 1, so the caller's own pass is the 2 of passPlayedOnceStarted; leaving it out
    // would change which phases are heard.
    engine.synthesise(engine::SynthesisSettings{});
    return engine;
}

} // namespace skyhum::core
