// A sweep's cue file, as skyhum-render reads it: a set's controls, and one
// universe's knobs.
#include "fuzz_input.h"

#include "tools/cue_file.h"
#include "tools/render_options.h"
#include "tools/universe_cues.h"

#include <cmath>

namespace
{
using namespace skyhum;

// What a sweep is given: at least two keys, from 0 and rising within the
// longest sweep, each gain in range.
template <typename Key>
bool timedWell(const std::vector<Key>& keys)
{
    if (keys.size() < 2)
        return false;
    for (std::size_t k = 0; k < keys.size(); k++)
    {
        const Key& key = keys[k];
        const bool inTime = key.time >= 0.0 && key.time <= render::longestSweepSeconds &&
                            (k == 0 ? key.time == 0.0 : key.time > keys[k - 1].time);
        const bool gainInRange = !key.gain || (*key.gain >= 0.0 && *key.gain <= 1.0);
        if (!inTime || !gainInRange || key.gain.has_value() != keys.front().gain.has_value())
            return false;
    }
    return true;
}

// The keys `parse` reads from `text`, if it takes them: each timed well and
// `inRange`.
template <typename Parse, typename InRange>
void check(const std::string& text, Parse parse, InRange inRange)
{
    try
    {
        const auto keys = parse(text, "cues.txt");
        if (!timedWell(keys))
            std::abort();
        for (const auto& key : keys)
            if (!inRange(key))
                std::abort();
    }
    catch (const render::UsageError&)
    {
    }
}

// Where the sliders can stand.
bool onSliders(const render::CueKey& key)
{
    return key.configuration >= 1 && key.configuration <= 5 && key.position >= 0.0 && key.position <= 2.0;
}

// Each knob a finite number in the box, give or take its rounding.
bool inBox(const render::UniverseCueKey& key)
{
    for (std::size_t knob = 0; knob < core::universeKnobCount; knob++)
    {
        const std::optional<double>& value = key.knobs[knob];
        if (value && (!std::isfinite(*value) || *value < 0.999 * core::knobMinimum(knob) ||
                      *value > 1.001 * core::knobMaximum(knob)))
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(fuzz::textOf(data, size));
    check(text, render::parseCues, onSliders);
    check(text, render::parseUniverseCues, inBox);
    return 0;
}
