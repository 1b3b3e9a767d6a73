// The blend of two neighbouring loops into the played loop, and the
// spectrum it leaves for whoever shows it.
#include "support.h"

#include <algorithm>
#include <cstring>
#include <limits>

using namespace skyhum_test;
using skyhum::engine::Engine;
using skyhum::engine::PlayedLoop;

namespace
{
class Blend : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Nothing of an earlier call may survive: one blend of loops that
        // are all NaN fills the played loop, the blend's input and its
        // spectrum with NaN first.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        for (int m = 0; m < 15; m++)
            std::fill(engine_.loop(m), engine_.loop(m) + 17988, nan);
        engine_.blend(3, 1.5f, played_);
        ASSERT_TRUE(std::isnan(played_.samples[17987].load()));
        ASSERT_TRUE(std::isnan(engine_.blendSpectrum()[5995]));

        // Loops of their own shape and loudness, so that any mix-up of rows
        // or weights shows.
        for (int m = 0; m < 15; m++)
            for (int t = 0; t < 17988; t++)
                engine_.loop(m)[t] = std::sin(0.0137 * t * (m + 1) + m) * (0.4 + m / 25.0);
    }

    Engine engine_;
    PlayedLoop played_;
};

struct Position
{
    int index;
    float x;
    int lower, upper;
    double weight; // share of the upper row
};

class BlendPositions : public Blend, public ::testing::WithParamInterface<Position>
{
};

// A direct DFT of the blend's input at bin k: (real, imaginary).
std::pair<double, double> directBin(const double* input, int k)
{
    long double re = 0, im = 0;
    for (int t = 0; t < 5996; t++)
    {
        const long double angle = 2.0L * 3.14159265358979323846264338327950288L * ((static_cast<long>(k) * t) % 5996) / 5996.0L;
        re += input[t] * std::cos(angle);
        im -= input[t] * std::sin(angle);
    }
    return {static_cast<double>(re), static_cast<double>(im)};
}

TEST_P(BlendPositions, MixesTheTwoRowsAndTransformsTheFirstSegment)
{
    const Position& p = GetParam();

    engine_.blend(p.index, p.x, played_);

    for (int t = 0; t < 17988; t++)
    {
        const double out = played_.samples[t].load();
        const double low = engine_.loop(p.lower)[t], up = engine_.loop(p.upper)[t];
        if (p.lower == p.upper)
        {
            ASSERT_EQ(out, low) << "t " << t; // a whole position is that loop, bit for bit
        }
        else
        {
            ASSERT_NEAR(out, low + p.weight * (up - low), 2e-10) << "t " << t;
        }
    }
    const double* const input = engine_.blendInput();
    for (int t = 0; t < 5996; t++)
        ASSERT_EQ(input[t], played_.samples[t].load()) << "t " << t;

    double scale = 0.0;
    for (int t = 0; t < 5996; t++)
        scale += std::fabs(input[t]);
    const double* const spectrum = engine_.blendSpectrum();
    for (const int k : {0, 1, 7, 440, 1499, 2997, 2998})
    {
        const auto [re, im] = directBin(input, k);
        EXPECT_NEAR(spectrum[k], re, 1e-12 * scale) << "real part of bin " << k;
        if (k != 0 && k != 2998)
        {
            EXPECT_NEAR(spectrum[5996 - k], im, 1e-12 * scale) << "imaginary part of bin " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BlendPositions,
                         ::testing::Values(Position{1, 0.0f, 0, 0, 0.0},      // min of configuration 1
                                           Position{3, 1.0f, 7, 7, 0.0},      // med of configuration 3
                                           Position{5, 2.0f, 14, 14, 0.0},    // max of configuration 5
                                           Position{2, 0.5f, 3, 4, 0.5},      // halfway min -> med
                                           Position{4, 1.5f, 10, 11, 0.5},    // halfway med -> max
                                           Position{1, 1.4f, 1, 2, 0.3999999762}, // 1.4f - 1, not 0.4
                                           Position{5, 0.001f, 12, 13, double(0.001f)},
                                           Position{2, 1.999f, 4, 5, double(1.999f - 1.0f)}),
                         [](const ::testing::TestParamInfo<Position>& info) {
                             // e.g. Configuration1At1_4
                             std::string x = std::to_string(info.param.x);
                             x.erase(x.find_last_not_of('0') + 1);
                             if (x.back() == '.')
                                 x.pop_back();
                             std::replace(x.begin(), x.end(), '.', '_');
                             return "Configuration" + std::to_string(info.param.index) + "At" + x;
                         });

// The caller hands the spectrum on as soon as the blend returns, so it must
// be complete by then: the transform of the blend's input, every value of
// it, as running the forward plan again gives it.
TEST_F(Blend, LeavesTheWholeSpectrumOfItsInputWhenItReturns)
{
    engine_.blend(2, 0.5f, played_);

    const std::vector<double> handedOn(engine_.blendSpectrum(), engine_.blendSpectrum() + 5996);
    engine_.transformBlend();
    for (int i = 0; i < 5996; i++)
        ASSERT_EQ(std::memcmp(&handedOn[i], &engine_.blendSpectrum()[i], sizeof(double)), 0)
            << i << ": " << handedOn[i] << " then " << engine_.blendSpectrum()[i];
}

TEST_F(Blend, SilentLoopsGiveASilentLoopAndAZeroSpectrum)
{
    for (int m = 0; m < 15; m++)
        std::fill(engine_.loop(m), engine_.loop(m) + 17988, 0.0);

    engine_.blend(1, 0.0f, played_);

    for (int t = 0; t < 17988; t++)
        ASSERT_EQ(played_.samples[t].load(), 0.0) << t;
    for (int t = 0; t < 5996; t++)
    {
        ASSERT_EQ(engine_.blendInput()[t], 0.0) << t;
        ASSERT_EQ(engine_.blendSpectrum()[t], 0.0) << t;
    }
}
} // namespace
