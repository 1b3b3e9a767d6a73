// One model's loop made alone: bit for bit the loop a fresh engine makes for
// that model in that pass, on the shipped spectra, for models and passes
// whose phases lie at different places in the engine's sequence of draws,
// and for settings that keep different bins.
#include "support.h"

#include "bit_difference.h"

#include "engine/one_model_pass.h"

#include <cmath>
#include <limits>
#include <stdexcept>

using skyhum::engine::Engine;
using skyhum::engine::OneModelPass;
using skyhum::engine::PeakTable;
using skyhum::engine::Spectra;
using skyhum::engine::SynthesisSettings;
using test_bits::firstDifference;

namespace
{
// Any scale above 0: the loops are the raw samples divided by it.
constexpr double fullScale = 4.0e4;

struct AloneCase
{
    const char* name;
    int model;
    int pass;
    SynthesisSettings settings; // band low, band high, peak-width factor
};

void PrintTo(const AloneCase& c, std::ostream* os)
{
    *os << c.name;
}

const AloneCase aloneCases[] = {
    {"first model, first pass, start settings", 0, 1, {}},
    {"first model, second pass, narrow band", 0, 2, {300, 900, 1.0}},
    {"first model, second pass, smaller peak width", 0, 2, {40, 3000, 0.4}},
    {"middle model, third pass, both", 7, 3, {150, 1800, 0.6}},
    {"last model, second pass, start settings", 14, 2, {}},
    {"a band without peak windows", 0, 2, {40, 41, 1.0}},
};

Spectra shippedSpectra()
{
    return skyhum::core::spectraOf(skyhum::core::readSetToPlay({}));
}

// The loop of `model` that a fresh engine on a fixed full scale makes in
// pass `pass`: the earlier passes with the start settings, as startEngine
// makes its own.
std::vector<double> engineLoop(const Spectra& spectra, int model, int pass, const SynthesisSettings& settings,
                               PeakTable& peaks)
{
    Engine engine;
    engine.keepFullScale(fullScale);
    engine.setSpectra(spectra);
    peaks = engine.findPeaks();
    for (int earlier = 1; earlier < pass; earlier++)
        engine.synthesise(SynthesisSettings{});
    engine.synthesise(settings);
    return std::vector<double>(engine.loop(model), engine.loop(model) + skyhum::engine::loopLength);
}

class MadeAlone : public ::testing::TestWithParam<AloneCase>
{
};

// A spectrum with a peak every 60 bins: all 20 slots of its row taken,
// more than any shipped spectrum fills.
skyhum::engine::Spectrum crowdedSpectrum()
{
    constexpr double period = 60.0;
    skyhum::engine::Spectrum values(skyhum::engine::binCount);
    for (size_t k = 0; k < values.size(); k++)
        values[k] = 1000.0 * (1.5 + std::cos(2.0 * M_PI * static_cast<double>(k) / period));
    return values;
}

// The object first makes the loop of a crowded spectrum with the widest
// settings: what it then makes must owe nothing to it, not even a peak of
// a slot the second spectrum leaves empty.
TEST_P(MadeAlone, IsTheLoopAFreshEngineMakesForThatModel)
{
    const AloneCase& c = GetParam();
    const Spectra spectra = shippedSpectra();
    PeakTable enginePeaks;
    const std::vector<double> expected = engineLoop(spectra, c.model, c.pass, c.settings, enginePeaks);

    OneModelPass alone(c.model, c.pass, fullScale);
    std::vector<double> made;
    alone.makeLoop(crowdedSpectrum(), {0, skyhum::engine::binCount, 2.0}, made);
    ASSERT_NE(alone.peaks().peak[c.model].back(), 0) << "the crowded spectrum should fill every slot";
    alone.makeLoop(spectra[static_cast<size_t>(c.model)], c.settings, made);

    const long t = firstDifference(made, expected);
    EXPECT_EQ(t, -1) << "sample " << t << ": " << (t >= 0 ? made[t] : 0.0) << ", the engine's "
                     << (t >= 0 ? expected[t] : 0.0);
    for (int m = 0; m < skyhum::engine::modelCount; m++)
    {
        const PeakTable& peaks = alone.peaks();
        if (m == c.model)
        {
            EXPECT_EQ(peaks.peak[m], enginePeaks.peak[m]);
            EXPECT_EQ(peaks.minima[m], enginePeaks.minima[m]);
            EXPECT_EQ(peaks.width[m], enginePeaks.width[m]);
        }
        else
        {
            EXPECT_EQ(peaks.peak[m], PeakTable::Row{}) << "model " << m;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MadeAlone, ::testing::ValuesIn(aloneCases));

TEST(MadeAloneLimits, NoModelOrPassTheEngineLacksNoScaleThatIsNotFixed)
{
    struct Refused
    {
        int model;
        int pass;
        double fullScale;
    };
    const Refused refused[] = {
        {-1, 1, fullScale}, {15, 1, fullScale}, {0, 0, fullScale},
        {0, 1, 0.0},        {0, 1, -1.0},       {0, 1, std::numeric_limits<double>::infinity()},
    };
    for (const Refused& r : refused)
        EXPECT_THROW(OneModelPass(r.model, r.pass, r.fullScale), std::invalid_argument)
            << "model " << r.model << ", pass " << r.pass << ", scale " << r.fullScale;
}
} // namespace
