// Turning a universe description into a data set with the emulator.
#include "computed_set.h"

#include "universe_full_scale.h"
#include "universe_name.h"
#include "universe_set.h"

#include "data/set_warnings.h"

namespace skyhum::core
{
// Builds the set in two stages: first the labels and scales, which come from the description
// alone, then one emulated spectrum per model. The emulators are borrowed from the caller and must
// cover the description's box.
data::DataSet computedSet(const UniverseDescription& description, const std::string& name,
                          UniverseEmulators& emulators)
{
    data::DataSet set;
    set.name = name;
    set.isDefault = false;
    set.tCmb = emulator::cmbTemperatureMicroKelvin * 1e-6;
    set.oneUniverse = description.isPoint();
    set.oneUniverseFullScale = fullScaleOf(description.box());
    // Configurations count from 1 in their labels but from 0 in the array, so configuration 1
    // lands in slot 0; variants count from 0 in both.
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
        file.values = m > 0 && description.isPoint() ? set.files[0].values : emulators.bins(points[m]);
    }
    // Must come after the loop, since the warnings are worked out from the finished set.
    set.warnings = data::loudnessWarnings(set);
    return set;
}

ComputedUniverse computeUniverse(std::string_view text, UniverseEmulators& emulators)
{
    // Parsing comes first, so a text that cannot be read throws before any spectrum is computed.
    const UniverseDescription description = parseUniverse(text);
    ComputedUniverse computed;
    computed.set = computedSet(description, universeName(text), emulators);
    if (description.isPoint())
        computed.universePoint = description.point;
    return computed;
}
} // namespace skyhum::core
