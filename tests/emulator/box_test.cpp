// The box: each parameter on its bounds (give or take rounding) is inside,
// just past them or not a number is refused, by the check and by the
// emulator, with a line that names the parameter.
#include "core/shipped_weights.h"

#include "emulator/box.h"
#include "emulator/emulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace skyhum::emulator::testing
{
namespace
{
// Sets parameter `index` of the box's centre to `value`.
Parameters centreWith(std::size_t index, double value)
{
    // Every parameter but `index` sits halfway between its bounds, so a refusal can only be due to
    // the one under test. A range of 0.6 to 0.8 would give 0.7.
    std::array<double, parameterCount> values{};
    for (std::size_t i = 0; i < parameterCount; ++i)
        values[i] = 0.5 * (box[i].lower + box[i].upper);
    values[index] = value;
    // Filled by position, so the order of `box` has to be the order of the members of
    // `Parameters`.
    return {values[0], values[1], values[2], values[3], values[4], values[5], values[6]};
}

struct Placement
{
    const char* name;
    bool inside;
    // Works out the value from a parameter's own range, so one row serves all the parameters
    // whatever their scale.
    double (*value)(const ParameterRange&);
};

// The tolerance is relative to the bound: half of it past a bound still counts as inside, twice it
// does not. Scaling by 1 - 2 * boxTolerance lands below a bound only if that bound is positive.
// `far_outside` goes a whole width past the upper bound, so a range of 0.6 to 0.8 gives 1.0.
const Placement placements[] = {
    {"lower", true, [](const ParameterRange& r) { return r.lower; }},
    {"upper", true, [](const ParameterRange& r) { return r.upper; }},
    {"below_lower_by_rounding", true, [](const ParameterRange& r) { return r.lower * (1.0 - 0.5 * boxTolerance); }},
    {"above_upper_by_rounding", true, [](const ParameterRange& r) { return r.upper * (1.0 + 0.5 * boxTolerance); }},
    {"below_lower", false, [](const ParameterRange& r) { return r.lower * (1.0 - 2.0 * boxTolerance); }},
    {"above_upper", false, [](const ParameterRange& r) { return r.upper * (1.0 + 2.0 * boxTolerance); }},
    {"far_outside", false, [](const ParameterRange& r) { return r.upper + (r.upper - r.lower); }},
    {"not_a_number", false, [](const ParameterRange&) { return std::numeric_limits<double>::quiet_NaN(); }},
    {"infinite", false, [](const ParameterRange&) { return std::numeric_limits<double>::infinity(); }},
};

class BoxPlacement : public ::testing::TestWithParam<Placement>
{
};

TEST_P(BoxPlacement, EveryParameterIsJudgedAlike)
{
    const auto& placement = GetParam();
    // Built once and copied for each parameter below, so that no call, refused or not, can
    // influence the next parameter's result.
    const Emulator prototype(core::shippedWeights());
    for (std::size_t i = 0; i < parameterCount; ++i)
    {
        const auto parameters = centreWith(i, placement.value(box[i]));
        EXPECT_EQ(insideBox(parameters), placement.inside) << parameterNames[i];
        Emulator emulator = prototype;
        if (placement.inside)
        {
            const auto& spectrum = emulator.spectrum(parameters);
            EXPECT_TRUE(std::all_of(spectrum.begin(), spectrum.end(), [](double d) { return std::isfinite(d) && d > 0; }))
                << parameterNames[i];
        }
        else
        {
            // Caught by hand because the message is examined too. An exception of another type is
            // not caught here and fails the test.
            try
            {
                emulator.spectrum(parameters);
                // Reached only when the call above returned without throwing.
                ADD_FAILURE() << parameterNames[i] << " outside the box was emulated";
            }
            catch (const OutsideBoxError& error)
            {
                // Relies on `parameterNames` following the order of `box`, as `i` indexes both.
                EXPECT_NE(std::string(error.what()).find(parameterNames[i]), std::string::npos) << error.what();
                EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos);
            }
        }
    }
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Emulator, BoxPlacement, ::testing::ValuesIn(placements),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EmulatorBox, TheWeightsCentreAndTheFreeFunctionAgree)
{
    const auto weights = core::shippedWeights();
    Emulator emulator(weights);
    const Parameters planck;
    // Stops here on failure, since the emulator refuses a point outside the box and the
    // comparisons below would mean nothing.
    ASSERT_TRUE(insideBox(planck));
    const auto once = emulate(weights, planck);
    const auto& reused = emulator.spectrum(planck);
    ASSERT_EQ(once.size(), multipoleCount);
    // Exact equality, without a tolerance: both ways must give the same numbers to the last bit.
    EXPECT_EQ(once, reused);
    // A call in between leaves no trace in the next.
    emulator.spectrum(centreWith(0, box[0].upper));
    EXPECT_EQ(emulator.spectrum(planck), once);
}
} // namespace
} // namespace skyhum::emulator::testing
