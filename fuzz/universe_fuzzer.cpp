// A universe description (NAME=VALUE fields, axes), as --universe and
// /skyhum/universe take it; an accepted one is computed into the set the
// engine would play.
#include "fuzz_input.h"

#include "core/computed_set.h"
#include "core/shipped_weights.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace skyhum;
    static core::ShippedWeights weights;
    static core::UniverseEmulators emulators(weights);
    const std::string_view text = fuzz::textOf(data, size);
    try
    {
        const core::ComputedUniverse computed = core::computeUniverse(text, emulators);
        // One universe plays with its knobs out exactly when its set is one.
        if (computed.set.oneUniverse != computed.universePoint.has_value())
            std::abort();
        for (const auto& file : computed.set.files)
            for (const double value : file.values)
                if (!(std::fabs(value) <= data::largestAmplitude))
                    std::abort();
    }
    catch (const core::UniverseError&)
    {
    }
    return 0;
}
