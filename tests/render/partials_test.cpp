// What the rendered loops sound like: partials where the spectra put them,
// at every output rate.
#include "render_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <regex>
#include <set>

using namespace render_test;

namespace
{
// The `count` DFT bins of largest magnitude, as frequencies in Hz, for a
// loop of `seconds` at any rate.
std::set<double> strongestBinsHz(const std::vector<std::complex<double>>& bins, double seconds, int count)
{
    std::vector<size_t> order(bins.size());
    std::iota(order.begin(), order.end(), 0);
    std::partial_sort(order.begin(), order.begin() + count, order.end(),
                      [&](size_t a, size_t b) { return std::abs(bins[a]) > std::abs(bins[b]); });
    std::set<double> hz;
    for (int i = 0; i < count; i++)
        hz.insert(order[i] / seconds);
    return hz;
}

class RenderResampled : public ::testing::TestWithParam<int>
{
};

// A loop of 3 s at 5996 per second resampled ideally is its trigonometric
// interpolation: the same DFT coefficients scaled by the length ratio, and
// nothing above the old Nyquist frequency. The converter should come close
// to that all through the loop, seam included.
TEST_P(RenderResampled, KeepsTheSpectrumOfTheNativeLoop)
{
    const int rate = GetParam();
    const TempFolder folder;
    ASSERT_EQ(runRender({(folder / "native.wav").string()}).exitCode, 0);
    ASSERT_EQ(runRender({"--rate", std::to_string(rate), (folder / "resampled.wav").string()}).exitCode, 0);

    const WavContents native = readWav(folder / "native.wav");
    const WavContents resampled = readWav(folder / "resampled.wav");
    ASSERT_EQ(native.left.size(), 17988u);
    ASSERT_EQ(resampled.rate, rate);
    ASSERT_EQ(resampled.left.size(), 3u * rate);
    EXPECT_EQ(resampled.right, resampled.left);

    const auto x = spectrumOf(native.left);
    const auto y = spectrumOf(resampled.left);
    EXPECT_EQ(strongestBinsHz(x, 3.0, 10), strongestBinsHz(y, 3.0, 10));

    const double scale = 17988.0 / (3.0 * rate);
    double largest = 0.0;
    for (const auto& bin : x)
        largest = std::max(largest, std::abs(bin));

    // Below 2900 Hz the converter's filter is flat; above 2998 Hz nothing
    // may remain but its stop-band leakage. Between the two it rolls off.
    double passError = 0.0, stopLevel = 0.0;
    for (size_t b = 0; b < y.size(); b++)
    {
        const double hz = b / 3.0;
        if (hz <= 2900.0)
            passError = std::max(passError, std::abs(y[b] * scale - x[b]));
        else if (hz > 2998.0)
            stopLevel = std::max(stopLevel, std::abs(y[b] * scale));
    }
    EXPECT_LT(passError / largest, 1e-5);
    EXPECT_LT(stopLevel / largest, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Rates, RenderResampled, ::testing::Values(44100, 48000));

// Fifteen small synthetic spectra: Gaussian bumps of width 60 at known
// multipoles, shifted by 10 per model so that each model is recognisable.
// The bumps overlap enough to leave a clear minimum between neighbours,
// which the peak analysis needs to give a peak a width; the last peak never
// gets one, so only the first three sound.
class SyntheticSpectra : public ::testing::Test
{
protected:
    static constexpr int peakMultipoles[4] = {300, 800, 1500, 2300};
    static constexpr double peakHeights[4] = {1000.0, 700.0, 400.0, 200.0};

    static int shiftOf(int model) { return 10 * model; }

    void SetUp() override
    {
        static const char* const names[15] = {
            "conf1_min.dat", "conf1_med.dat", "conf1_max.dat", "conf2_min.dat", "conf2_med.dat",
            "conf2_max.dat", "conf3_min.dat", "conf3_med.dat", "conf3_max.dat", "conf4_min.dat",
            "conf4_med.dat", "conf4_max.dat", "conf5_min.dat", "conf5_med.dat", "conf5_max.dat"};
        for (int m = 0; m < 15; m++)
        {
            std::vector<double> values(3000);
            for (size_t k = 0; k < values.size(); k++)
                for (int p = 0; p < 4; p++)
                {
                    const double d = static_cast<double>(k) - (peakMultipoles[p] + shiftOf(m));
                    values[k] += peakHeights[p] * std::exp(-d * d / (2.0 * 60.0 * 60.0));
                }
            writeSpectrumFile(spectra / names[m], values);
        }
    }

    TempFolder spectra;
    TempFolder output;
};

TEST_F(SyntheticSpectra, PeakTableListsTheKnownMultipoles)
{
    const RunResult run = runRender({"--peaks", "--data", spectra.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    std::vector<std::vector<int>> found(15);
    std::vector<std::vector<int>> widths(15);
    const std::regex line(R"(file (\d+) peak number (\d+) is (\d+), bw = (\d+))");
    for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), line); it != std::sregex_iterator(); ++it)
    {
        const int model = std::stoi((*it)[1]);
        ASSERT_TRUE(model >= 0 && model < 15) << it->str();
        ASSERT_EQ(std::stoi((*it)[2]), static_cast<int>(found[model].size())) << it->str();
        found[model].push_back(std::stoi((*it)[3]));
        widths[model].push_back(std::stoi((*it)[4]));
    }
    for (int m = 0; m < 15; m++)
    {
        std::vector<int> expected;
        for (const int p : peakMultipoles)
            expected.push_back(p + shiftOf(m));
        EXPECT_EQ(found[m], expected) << "model " << m;
        // Half-height width of a Gaussian of width 60: about 141 bins.
        ASSERT_EQ(widths[m].size(), 4u);
        for (int p = 0; p < 3; p++)
            EXPECT_NEAR(widths[m][p], 141, 2) << "model " << m << " peak " << p;
        EXPECT_EQ(widths[m][3], 0) << "model " << m;
    }
}

struct SyntheticCase
{
    std::vector<std::string> arguments;
    int model; // whose spectrum the loop plays
};

void PrintTo(const SyntheticCase& c, std::ostream* os)
{
    *os << "model " << c.model;
}

class SyntheticRender : public SyntheticSpectra, public ::testing::WithParamInterface<SyntheticCase>
{
};

// With the narrowest peaks every sounding peak keeps only its own
// multipole, so the loop holds partials at exactly those frequencies.
TEST_P(SyntheticRender, PartialsAtThePeakMultipoles)
{
    std::vector<std::string> arguments{"--data", spectra.path().string(), "--peak-width", "0.01"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    arguments.push_back((output / "loop.wav").string());
    const RunResult run = runRender(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const WavContents wav = readWav(output / "loop.wav");
    double share = 0.0;
    const std::vector<int> partials = strongestPartialsHz(wav.left, wav.rate, 3, share);
    const int shift = shiftOf(GetParam().model);
    EXPECT_EQ(partials, (std::vector<int>{300 + shift, 800 + shift, 1500 + shift}));
    EXPECT_GT(share, 0.99) << "energy outside the three partials";
}

INSTANTIATE_TEST_SUITE_P(Models, SyntheticRender,
                         ::testing::Values(SyntheticCase{{}, 0},
                                           SyntheticCase{{"--config", "3", "--position", "1"}, 7},
                                           SyntheticCase{{"--config", "5", "--position", "2", "--rate", "48000"}, 14}));
} // namespace
