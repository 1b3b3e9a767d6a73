// A sweep's cue file, as skyhum-render reads it: a set's controls, and one
// universe's knobs.
#include "fuzz_input.h"

#include "tools/cue_file.h"
#include "tools/render_options.h"
#include "tools/universe_cues.h"

#include <algorithm>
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

// Each knob a finite number in the box, give or take its rounding (some
// of the textbook box's ends are 0 or below it).
bool inBox(const render::UniverseCueKey& key)
{
    const auto slack = [](double end) { return 1e-3 * std::max(std::abs(end), 1e-6); };
    for (std::size_t knob = 0; knob < core::universeKnobCount; knob++)
    {
        const std::optional<double>& value = key.knobs[knob];
        const double lowest = core::knobMinimum(knob);
        const double highest = core::knobMaximum(knob);
        if (value && (!std::isfinite(*value) || *value < lowest - slack(lowest) || *value > highest + slack(highest)))
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(fuzz::textOf(data, size));
    check(text, render::parseCues, onSliders);
    for (const core::UniverseBox box : {core::UniverseBox::lambdaCdm, core::UniverseBox::textbook})
        check(
            text,
            [box](const std::string& cues, const std::string& name) { return render::parseUniverseCues(cues, name, box); },
            inBox);
    return 0;
}
