// The emulator against CLASS on the models training never saw: the Latin
// hypercube's validation part, and the box's held-out corners, where a fit
// is most likely to stray. The bounds are the accuracy the emulator is
// meant to reach; the measured figures are printed for docs/PERFORMANCE.md.
// Past l = 2500 and below l = 30 the bounds are looser, since few models
// reach the top of the axis and the largest scales follow other physics,
// but a fit that swings there fails them.
#include "class_models.h"
#include "core/shipped_weights.h"
#include "spectrum_errors.h"

#include "emulator/emulator.h"

#include <gtest/gtest.h>

#include <iostream>

namespace skyhum::emulator::testing
{
namespace
{
constexpr int peakCount = 5;
constexpr int peakTolerance = 1;
constexpr int bodyFirst = 30;
constexpr int bodyLast = 2500;

struct HeldOutCase
{
    const char* name;
    const char* folder;        // below emulator/training/class-lhs
    std::size_t models;        // how many of its models were held out
    double median;             // of |relative error|, 30 ≤ l ≤ 2500
    double percentile99;
    double worst;
    double tailPercentile99;   // 2500 < l ≤ 3000; 0 when not bounded
    double tailWorst;          // there, and below l = 30: guards against a
    double lowWorst;           // fit that swings where few models reach
};

const HeldOutCase heldOutCases[] = {
    {"validation", "", 100, 2e-4, 1e-3, 5e-3, 1e-2, 0.02, 0.005},
    {"corners", "corners", 32, 5e-4, 3e-3, 1e-2, 0.0, 0.03, 0.005},
};

class HeldOut : public ::testing::TestWithParam<HeldOutCase>
{
};

TEST_P(HeldOut, MatchesClassWithinItsBounds)
{
    const auto& bounds = GetParam();
    const std::filesystem::path data = SKYHUM_EMULATOR_TRAINING_DIR "/class-lhs";
    const auto names = readHeldOutNames(SKYHUM_EMULATOR_TRAINING_DIR "/held_out.txt");
    const auto models = heldOutModels(data / bounds.folder, names);
    ASSERT_EQ(models.size(), bounds.models);

    Emulator emulator(core::shippedWeights());
    std::vector<double> low;
    std::vector<double> body;
    std::vector<double> tail;
    int worstPeakShift = 0;
    for (const auto& model : models)
    {
        const auto& emulated = emulator.spectrum(model.parameters);
        const auto modelLow = relativeErrors(emulated, model.spectrum, firstMultipole, bodyFirst - 1);
        low.insert(low.end(), modelLow.begin(), modelLow.end());
        const auto modelBody = relativeErrors(emulated, model.spectrum, bodyFirst, bodyLast);
        body.insert(body.end(), modelBody.begin(), modelBody.end());
        const auto modelTail = relativeErrors(emulated, model.spectrum, bodyLast + 1, lastMultipole);
        tail.insert(tail.end(), modelTail.begin(), modelTail.end());

        const auto expected = acousticPeaks(model.spectrum, peakCount);
        const auto found = acousticPeaks(emulated, peakCount);
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(peakCount)) << model.name;
        ASSERT_EQ(found.size(), expected.size()) << model.name;
        for (int i = 0; i < peakCount; ++i)
        {
            EXPECT_NEAR(found[i], expected[i], peakTolerance) << model.name << ", peak " << i + 1;
            worstPeakShift = std::max(worstPeakShift, std::abs(found[i] - expected[i]));
        }
    }
    const double median = percentile(body, 0.5);
    const double p99 = percentile(body, 0.99);
    const double worst = percentile(body, 1.0);
    const double tail99 = percentile(tail, 0.99);
    const double tailWorst = percentile(tail, 1.0);
    const double lowWorst = percentile(low, 1.0);
    std::cout << bounds.name << ": 30<=l<=2500 median " << 100 * median << " %, 99th " << 100 * p99 << " %, worst "
              << 100 * worst << " %; 2500<l<=3000 99th " << 100 * tail99 << " %, worst " << 100 * tailWorst
              << " %; l<30 worst " << 100 * lowWorst << " %; worst peak shift " << worstPeakShift << "\n";
    EXPECT_LE(median, bounds.median);
    EXPECT_LE(p99, bounds.percentile99);
    EXPECT_LE(worst, bounds.worst);
    if (bounds.tailPercentile99 > 0.0)
    {
        EXPECT_LE(tail99, bounds.tailPercentile99);
    }
    EXPECT_LE(tailWorst, bounds.tailWorst);
    EXPECT_LE(lowWorst, bounds.lowWorst);
}

INSTANTIATE_TEST_SUITE_P(Emulator, HeldOut, ::testing::ValuesIn(heldOutCases),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
} // namespace skyhum::emulator::testing
