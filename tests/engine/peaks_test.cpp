// Peak, minimum and width analysis on spectra built directly in `fft`.
#include "support.h"

#include <array>
#include <cstring>
#include <utility>

using namespace skyhum_test;

namespace
{
using Row = std::array<int, 20>;
using Knots = std::vector<std::pair<int, double>>;

Row row(std::vector<int> values)
{
    Row out{};
    std::copy(values.begin(), values.end(), out.begin());
    return out;
}

Row tableRow(const int (&table)[15][20], int m)
{
    Row out{};
    std::copy(std::begin(table[m]), std::end(table[m]), out.begin());
    return out;
}

class PeakAnalysis : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { engine_ = std::make_unique<EngineBuffers>(); }
    static void TearDownTestSuite() { engine_.reset(); }

    void SetUp() override
    {
        // The tables start at zero in a fresh program, and the analysis
        // relies on that.
        std::memset(peak, 0, sizeof peak);
        std::memset(minima, 0, sizeof minima);
        std::memset(peakBW, 0, sizeof peakBW);
        for (int m = 0; m < 15; m++)
            setMagnitudes(m, [](int) { return 0.0; });
    }

    // Writes magnitude f(k) into every bin of model m, at a phase that is
    // not zero, so that only the modulus can give the magnitude back.
    template <typename F>
    static void setMagnitudes(int m, F f)
    {
        for (int k = 0; k < 2999; k++)
        {
            fft[m][k][0] = -0.8 * f(k);
            fft[m][k][1] = 0.6 * f(k);
        }
    }

    // Piecewise-linear magnitudes through the knots (bin, value); the first
    // knot is bin 0 and the last bin 2998.
    static void setKnots(int m, const Knots& knots)
    {
        setMagnitudes(m, [&](int k) {
            size_t i = 1;
            while (knots[i].first < k)
                i++;
            const auto [x0, y0] = knots[i - 1];
            const auto [x1, y1] = knots[i];
            return y0 + (k - x0) * (y1 - y0) / (x1 - x0);
        });
    }

    static std::string analyse()
    {
        StreamCapture out(stdout);
        findPeaks();
        return out.text();
    }

    // Rows of a model without peaks.
    static void expectEmptyRows(int m)
    {
        EXPECT_EQ(tableRow(peak, m), Row{}) << "model " << m;
        EXPECT_EQ(tableRow(minima, m), row({1})) << "model " << m;
        EXPECT_EQ(tableRow(peakBW, m), Row{}) << "model " << m;
    }

    static std::unique_ptr<EngineBuffers> engine_;
};

std::unique_ptr<EngineBuffers> PeakAnalysis::engine_;

struct ShapeCase
{
    const char* name;
    Knots knots;
    std::vector<int> peaks;
    std::vector<int> widths;
    std::vector<int> minima;
};

class PeakShapes : public PeakAnalysis, public ::testing::WithParamInterface<ShapeCase>
{
};

TEST_P(PeakShapes, GiveThePeaksMinimaAndWidths)
{
    const ShapeCase& c = GetParam();
    const int m = 4;
    setKnots(m, c.knots);

    analyse();

    EXPECT_EQ(tableRow(peak, m), row(c.peaks));
    EXPECT_EQ(tableRow(peakBW, m), row(c.widths));
    EXPECT_EQ(tableRow(minima, m), row(c.minima));
    for (int other = 0; other < 15; other++)
        if (other != m)
            expectEmptyRows(other);
}

// Flat ground at 1 with a few raised bins.
Knots spikes(std::vector<std::pair<int, double>> raised)
{
    Knots knots{{0, 1.0}};
    auto backToGround = [&](int until) {
        if (knots.back().first < until && knots.back().second != 1.0)
            knots.push_back({knots.back().first + 1, 1.0});
        if (knots.back().first < until)
            knots.push_back({until, 1.0});
    };
    for (const auto& [bin, value] : raised)
    {
        backToGround(bin - 1);
        knots.push_back({bin, value});
    }
    backToGround(2998);
    return knots;
}

const ShapeCase kShapes[] = {
    {"LoneSpike", spikes({{500, 5}}), {500}, {0}, {1}},
    {"TwoBinPlateauGivesItsLowerBin", spikes({{400, 5}, {401, 5}}), {400}, {0}, {1}},
    {"ThreeBinPlateauGivesItsMiddleBin", spikes({{400, 5}, {401, 5}, {402, 5}}), {401}, {0}, {1}},
    {"FourBinPlateauGivesNone", spikes({{400, 5}, {401, 5}, {402, 5}, {403, 5}}), {}, {}, {1}},
    // 122 is too close to 100, so 123 is the peak of the plateau 122..123.
    {"UpperBinOfAPlateauWhenTheLowerIsTooClose", spikes({{100, 5}, {122, 5}, {123, 5}}), {100, 123}, {0, 0}, {1}},
    {"HigherMaximum22BinsAboveIsPassedOver", spikes({{300, 5}, {322, 9}}), {300}, {0}, {1}},
    {"Maxima23BinsApartAreBothPeaks", spikes({{300, 5}, {323, 9}}), {300, 323}, {0, 0}, {1}},
    {"NothingBelowBin23OrAbove2996", spikes({{2, 5}, {22, 5}, {2997, 5}}), {}, {}, {1}},
    // Peak 0 is measured from bin 1 (level 1, not bin 0's 0): half height
    // 5.5 above it is first reached at 46 and left at 62.
    {"WidthAtHalfHeightAboveThePreviousMinimum",
     {{0, 0}, {1, 1}, {40, 1}, {51, 12}, {70, 2}, {90, 13}, {120, 1}, {2998, 1}},
     {51, 90},
     {16, 0},
     {1, 70}},
    // Half height 5 is met exactly at bin 45 on the way up: width 0.
    {"RisingToExactlyHalfHeightGivesWidthZero",
     {{0, 0}, {40, 0}, {50, 10}, {60, 0}, {90, 12}, {120, 0}, {2998, 0}},
     {50, 90},
     {0, 0},
     {1, 60}},
    {"NoFallBackToHalfHeightBeforeTheNextMinimum",
     {{0, 0}, {40, 0}, {51, 11}, {70, 8}, {90, 12}, {120, 0}, {2998, 0}},
     {51, 90},
     {0, 0},
     {1, 70}},
};

INSTANTIATE_TEST_SUITE_P(Shapes, PeakShapes, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// A sawtooth of period 102 has 29 maxima (51 + 102 n) and 29 minima
// (102 n): the rows keep the first 20 peaks and the first 19 minima, and
// nothing is written into the next row or past the last one.
class CrowdedSpectrum : public PeakAnalysis, public ::testing::WithParamInterface<int>
{
};

TEST_P(CrowdedSpectrum, KeepsTheFirst20PeaksAnd19Minima)
{
    const int m = GetParam();
    setMagnitudes(m, [](int k) {
        const int d = k % 102;
        return static_cast<double>(std::min(d, 102 - d));
    });

    analyse();

    Row peaks{}, minimaRow{}, widths{};
    minimaRow[0] = 1;
    for (int n = 0; n < 20; n++)
    {
        peaks[n] = 51 + 102 * n;
        if (n < 19)
            minimaRow[n + 1] = 102 * (n + 1);
        // Peak 0, measured from bin 1 (level 1), meets its half level 26
        // exactly at bin 26: width 0. From a minimum at level 0 the half
        // level is 25.5: bins 26..77. The last peak kept has no width.
        widths[n] = n == 0 ? 0 : n < 19 ? 51 : 0;
    }
    EXPECT_EQ(tableRow(peak, m), peaks);
    EXPECT_EQ(tableRow(minima, m), minimaRow);
    EXPECT_EQ(tableRow(peakBW, m), widths);
    for (int other = 0; other < 15; other++)
        if (other != m)
            expectEmptyRows(other);
}

INSTANTIATE_TEST_SUITE_P(Rows, CrowdedSpectrum, ::testing::Values(7, 14));

TEST_F(PeakAnalysis, PrintsOneLinePerPeakAndTwoEmptyLinesPerModel)
{
    setKnots(2, {{0, 0}, {1, 1}, {40, 1}, {51, 12}, {70, 2}, {90, 13}, {120, 1}, {2998, 1}});
    setKnots(11, spikes({{500, 5}}));

    const std::string out = analyse();

    std::string expected;
    for (int m = 0; m < 15; m++)
    {
        if (m == 2)
            expected += "file 2 peak number 0 is 51, bw = 16\n"
                        "file 2 peak number 1 is 90, bw = 0\n";
        if (m == 11)
            expected += "file 11 peak number 0 is 500, bw = 0\n";
        expected += "\n\n";
    }
    EXPECT_EQ(out, expected);
}
} // namespace
