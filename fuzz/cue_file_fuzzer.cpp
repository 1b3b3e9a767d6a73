// A sweep's cue file, as skyhum-render reads it.
#include "fuzz_input.h"

#include "tools/cue_file.h"
#include "tools/render_options.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace skyhum;
    try
    {
        const auto keys = render::parseCues(std::string(fuzz::textOf(data, size)), "cues.txt");
        // What the sweep is given: at least two keys, from 0 and rising
        // within the longest sweep, each where the sliders can stand.
        if (keys.size() < 2)
            std::abort();
        for (std::size_t k = 0; k < keys.size(); k++)
        {
            const render::CueKey& key = keys[k];
            const bool inTime = key.time >= 0.0 && key.time <= render::longestSweepSeconds &&
                                (k == 0 ? key.time == 0.0 : key.time > keys[k - 1].time);
            const bool onSliders = key.configuration >= 1 && key.configuration <= 5 && key.position >= 0.0 &&
                                   key.position <= 2.0 && (!key.gain || (*key.gain >= 0.0 && *key.gain <= 1.0));
            if (!inTime || !onSliders)
                std::abort();
        }
    }
    catch (const render::UsageError&)
    {
    }
    return 0;
}
