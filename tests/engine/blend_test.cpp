// The blend of two neighbouring loops into the played loop, and the
// spectrum it hands to the view.
#include "support.h"

#include <algorithm>
#include <cstring>
#include <limits>

using namespace skyhum_test;

namespace
{
class RecordingView final : public SpectrumView
{
public:
    void setPlaySpec(double* spectrum) override
    {
        calls++;
        received = spectrum;
        copy.assign(spectrum, spectrum + 5996);
    }

    int calls = 0;
    double* received = nullptr;
    std::vector<double> copy;
};

class Blend : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { engine_ = std::make_unique<EngineBuffers>(); }
    static void TearDownTestSuite() { engine_.reset(); }

    void SetUp() override
    {
        // Loops of their own shape and loudness, so that any mix-up of rows
        // or weights shows.
        for (int m = 0; m < 15; m++)
            for (int t = 0; t < 17988; t++)
                sound_overlap[m][t] = std::sin(0.0137 * t * (m + 1) + m) * (0.4 + m / 25.0);
        // Nothing of an earlier call may survive.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        for (auto& s : sound_out)
            s.store(nan);
        std::fill(std::begin(sound_for_fft), std::end(sound_for_fft), nan);
        std::fill(fft_out, fft_out + 5996, nan);
        gl = nullptr;
    }

    void TearDown() override { gl = nullptr; }

    static std::unique_ptr<EngineBuffers> engine_;
};

std::unique_ptr<EngineBuffers> Blend::engine_;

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

// A direct DFT of sound_for_fft at bin k: (real, imaginary).
std::pair<double, double> directBin(int k)
{
    long double re = 0, im = 0;
    for (int t = 0; t < 5996; t++)
    {
        const long double angle = 2.0L * 3.14159265358979323846264338327950288L * ((static_cast<long>(k) * t) % 5996) / 5996.0L;
        re += sound_for_fft[t] * std::cos(angle);
        im -= sound_for_fft[t] * std::sin(angle);
    }
    return {static_cast<double>(re), static_cast<double>(im)};
}

TEST_P(BlendPositions, MixesTheTwoRowsAndTransformsTheFirstSegment)
{
    const Position& p = GetParam();

    soundInterp(p.index, p.x); // no view: gl is null

    for (int t = 0; t < 17988; t++)
    {
        const double out = sound_out[t].load();
        const double low = sound_overlap[p.lower][t], up = sound_overlap[p.upper][t];
        if (p.lower == p.upper)
        {
            ASSERT_EQ(out, low) << "t " << t; // a whole position is that loop, bit for bit
        }
        else
        {
            ASSERT_NEAR(out, low + p.weight * (up - low), 2e-10) << "t " << t;
        }
    }
    for (int t = 0; t < 5996; t++)
        ASSERT_EQ(sound_for_fft[t], sound_out[t].load()) << "t " << t;

    double scale = 0.0;
    for (const double s : sound_for_fft)
        scale += std::fabs(s);
    for (const int k : {0, 1, 7, 440, 1499, 2997, 2998})
    {
        const auto [re, im] = directBin(k);
        EXPECT_NEAR(fft_out[k], re, 1e-12 * scale) << "real part of bin " << k;
        if (k != 0 && k != 2998)
        {
            EXPECT_NEAR(fft_out[5996 - k], im, 1e-12 * scale) << "imaginary part of bin " << k;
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

TEST_F(Blend, HandsTheSpectrumToTheView)
{
    RecordingView view;
    gl = &view;

    soundInterp(2, 0.5f);

    EXPECT_EQ(view.calls, 1);
    EXPECT_EQ(view.received, fft_out);
    ASSERT_EQ(view.copy.size(), 5996u);
    for (int i = 0; i < 5996; i++)
        ASSERT_EQ(view.copy[i], fft_out[i]) << i; // the spectrum was complete when handed over
}

TEST_F(Blend, SilentLoopsGiveASilentLoopAndAZeroSpectrum)
{
    std::memset(sound_overlap, 0, sizeof sound_overlap);

    soundInterp(1, 0.0f);

    for (int t = 0; t < 17988; t++)
        ASSERT_EQ(sound_out[t].load(), 0.0) << t;
    for (int t = 0; t < 5996; t++)
    {
        ASSERT_EQ(sound_for_fft[t], 0.0) << t;
        ASSERT_EQ(fft_out[t], 0.0) << t;
    }
}
} // namespace
