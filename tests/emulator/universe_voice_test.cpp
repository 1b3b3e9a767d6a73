// A universe's voice is the loop its point's set plays once started (core's
// start-up and the controls' pass, as the program and skyhum-render run
// them) at configuration 1, position 0, to the bit; and a voice that moved
// from one universe to another plays the second as if it had never heard
// the first. The same in both boxes, each on its own loudness scale.
#include "bit_difference.h"

#include "core/computed_set.h"
#include "core/shipped_weights.h"
#include "core/engine_catch_up.h"
#include "core/startup.h"
#include "core/universe_description.h"
#include "core/universe_voice.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace skyhum::core
{
namespace
{
using test_bits::firstDifference;

ShippedWeights& sharedWeights()
{
    static ShippedWeights weights;
    return weights;
}

UniverseEmulators& sharedEmulators()
{
    static UniverseEmulators emulators(sharedWeights());
    return emulators;
}

// The controls' settings as they stand after start-up, and with a slider
// moved.
engine::SynthesisSettings startSettings()
{
    return ControlState{}.synthesis;
}

engine::SynthesisSettings withBand(int low, int high)
{
    engine::SynthesisSettings settings = startSettings();
    settings.bandLow = low;
    settings.bandHigh = high;
    return settings;
}

engine::SynthesisSettings withPeakWidth(double factor)
{
    engine::SynthesisSettings settings = startSettings();
    settings.peakWidthFactor = factor;
    return settings;
}

// The loop played once the set of `text` has started with `settings`, the
// way skyhum-render makes it.
std::vector<double> playedBySet(const char* text, const engine::SynthesisSettings& settings)
{
    engine::PlayedLoop played;
    engine::Engine engine = startEngine(computeUniverse(text, sharedEmulators()).set, played, nullptr);
    ControlState controls;
    controls.synthesis = settings;
    applyControls(engine, controls, played);
    std::vector<double> samples;
    for (const auto& sample : played.samples)
        samples.push_back(sample.load(std::memory_order_relaxed));
    return samples;
}

struct VoiceCase
{
    const char* name;
    const char* point;
    engine::SynthesisSettings settings;
};

void PrintTo(const VoiceCase& c, std::ostream* os)
{
    *os << c.name;
}

const VoiceCase voiceCases[] = {
    {"start settings", "omega_b=0.025 h=0.7", startSettings()},
    {"narrow band", "A_s=2.3 n_s=0.94 tau_reio=0.08", withBand(300, 900)},
    {"smaller peak width", "omega_cdm=0.13 N_eff=2.5", withPeakWidth(0.35)},
    // Silent: the loop's zeros are partly -0, which the blend plays as +0.
    {"a band without peak windows", "h=0.65", withBand(40, 41)},
    // The textbook box's, on its own loudness scale.
    {"textbook, open", "Omega_k=0.1 f_b=0.2", startSettings()},
    {"textbook where matter runs out, narrow band", "Omega_Lambda=0.9", withBand(300, 900)},
    {"textbook by its matter", "Omega_m=0.45 Omega_k=-0.15", withPeakWidth(0.5)},
};

class VoiceOfAPoint : public ::testing::TestWithParam<VoiceCase>
{
};

TEST_P(VoiceOfAPoint, IsWhatItsSetPlays)
{
    const VoiceCase& c = GetParam();
    const UniversePoint point = parseUniverse(c.point).point;
    const std::unique_ptr<UniverseVoice> voice = voiceOf(point.box, sharedWeights());
    std::vector<double> made;
    voice->makeLoop(point, c.settings, made);
    const std::vector<double> expected = playedBySet(c.point, c.settings);
    const long t = firstDifference(made, expected);
    EXPECT_EQ(t, -1) << "sample " << t << ": " << (t >= 0 ? made[t] : 0.0) << ", the set's "
                     << (t >= 0 ? expected[t] : 0.0);
}

INSTANTIATE_TEST_SUITE_P(Points, VoiceOfAPoint, ::testing::ValuesIn(voiceCases));

// A loud universe with wide windows, then a quiet one with a narrow band,
// and back: each move gives its own universe's loop.
TEST(UniverseVoice, AMoveGivesTheLoopOfWhereItStops)
{
    const VoiceCase a = {"A", "A_s=2.7 h=0.62 omega_b=0.021", startSettings()};
    const VoiceCase b = {"B", "A_s=1.6 h=0.76 n_s=0.99", withBand(500, 1400)};
    UniverseVoice voice(*sharedWeights().get());
    std::vector<double> made;
    for (const VoiceCase& stop : {a, b, a})
    {
        SCOPED_TRACE(stop.name);
        voice.makeLoop(parseUniverse(stop.point).point, stop.settings, made);
        EXPECT_EQ(firstDifference(made, playedBySet(stop.point, stop.settings)), -1);
    }
    // A voice plays its own box's universes only.
    EXPECT_THROW(voice.makeLoop(parseUniverse("Omega_k=0.1").point, startSettings(), made), std::invalid_argument);
}
} // namespace
} // namespace skyhum::core
