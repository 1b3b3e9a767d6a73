// A universe description (NAME=VALUE fields, axes), as --universe and
// /skyhum/universe take it; an accepted one is computed into the set the
// engine would play.
#include "fuzz_input.h"

#include "core/computed_set.h"
#include "core/universe_description.h"
#include "core/universe_set.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace skyhum;
    static emulator::Emulator emulator(core::shippedWeights());
    const std::string_view text = fuzz::textOf(data, size);
    try
    {
        const core::UniverseDescription description = core::parseUniverse(text);
        core::setPoints(description);
        const data::DataSet set = core::computedSet(description, core::universeName(text), emulator);
        for (const auto& file : set.files)
            for (const double value : file.values)
                if (!(std::fabs(value) <= data::largestAmplitude))
                    std::abort();
    }
    catch (const core::UniverseError&)
    {
    }
    return 0;
}
