// Peak, minimum and width analysis on spectra written directly into an
// engine's model spectra.
#include "support.h"

#include <array>
#include <utility>

using namespace skyhum_test;
using skyhum::engine::Engine;
using skyhum::engine::PeakTable;

namespace
{
using Row = PeakTable::Row;
using Knots = std::vector<std::pair<int, double>>;

Row row(std::vector<int> values)
{
    Row out{};
    std::copy(values.begin(), values.end(), out.begin());
    return out;
}

// Writes magnitude f(k) into every bin of model m, at a phase that is not
// zero, so that only the modulus can give the magnitude back.
template <typename F>
void setMagnitudes(Engine& engine, int m, F f)
{
    fftw_complex* const z = engine.modelSpectrum(m);
    for (int k = 0; k < 2999; k++)
    {
        z[k][0] = -0.8 * f(k);
        z[k][1] = 0.6 * f(k);
    }
}

// Piecewise-linear magnitudes through the knots (bin, value); the first
// knot is bin 0 and the last bin 2998.
void setKnots(Engine& engine, int m, const Knots& knots)
{
    setMagnitudes(engine, m, [&](int k) {
        size_t i = 1;
        while (knots[i].first < k)
            i++;
        const auto [x0, y0] = knots[i - 1];
        const auto [x1, y1] = knots[i];
        return y0 + (k - x0) * (y1 - y0) / (x1 - x0);
    });
}

// A sawtooth of period 102: 29 maxima (51 + 102 n) and 29 minima (102 n).
void setSawtooth(Engine& engine, int m)
{
    setMagnitudes(engine, m, [](int k) {
        const int d = k % 102;
        return static_cast<double>(std::min(d, 102 - d));
    });
}

class PeakAnalysis : public ::testing::Test
{
protected:
    // A new engine: every spectrum is silent.
    const PeakTable& analyse() { return engine_.findPeaks(); }

    // Rows of a model without peaks.
    void expectEmptyRows(int m)
    {
        const PeakTable& table = engine_.peaks();
        EXPECT_EQ(table.peak[m], Row{}) << "model " << m;
        EXPECT_EQ(table.minima[m], row({1})) << "model " << m;
        EXPECT_EQ(table.width[m], Row{}) << "model " << m;
    }

    Engine engine_;
};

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
    setKnots(engine_, m, c.knots);

    const PeakTable& table = analyse();

    EXPECT_EQ(table.peak[m], row(c.peaks));
    EXPECT_EQ(table.width[m], row(c.widths));
    EXPECT_EQ(table.minima[m], row(c.minima));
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
    setSawtooth(engine_, m);

    const PeakTable& table = analyse();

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
    EXPECT_EQ(table.peak[m], peaks);
    EXPECT_EQ(table.minima[m], minimaRow);
    EXPECT_EQ(table.width[m], widths);
    for (int other = 0; other < 15; other++)
        if (other != m)
            expectEmptyRows(other);
}

INSTANTIATE_TEST_SUITE_P(Rows, CrowdedSpectrum, ::testing::Values(7, 14));

TEST_F(PeakAnalysis, PrintsOneLinePerPeakAndTwoEmptyLinesPerModel)
{
    setKnots(engine_, 2, {{0, 0}, {1, 1}, {40, 1}, {51, 12}, {70, 2}, {90, 13}, {120, 1}, {2998, 1}});
    setKnots(engine_, 11, spikes({{500, 5}}));

    const std::string out = skyhum::engine::peakTableText(analyse());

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
// A second analysis keeps nothing of the first: a crowded spectrum and
// then sparser ones give, in the same engine, exactly the table a new
// engine gives for the sparser ones.
TEST_F(PeakAnalysis, ASecondAnalysisKeepsNothingOfTheFirst)
{
    for (const int m : {0, 7, 14})
        setSawtooth(engine_, m);
    setKnots(engine_, 3, spikes({{300, 5}, {600, 5}}));
    const PeakTable first = analyse();
    ASSERT_EQ(first.peak[7][19], 51 + 102 * 19) << "the first analysis fills whole rows";

    // Fewer peaks in every model that had some; one model gains a peak.
    const Knots fewer = {{0, 0}, {1, 1}, {40, 1}, {51, 12}, {70, 2}, {90, 13}, {120, 1}, {2998, 1}};
    auto second = [&fewer](Engine& engine) {
        setKnots(engine, 0, spikes({{500, 5}}));
        setKnots(engine, 7, fewer);
        setMagnitudes(engine, 14, [](int) { return 0.0; });
        setKnots(engine, 3, spikes({{300, 5}}));
        setKnots(engine, 9, spikes({{2000, 5}}));
    };
    second(engine_);
    const PeakTable& again = analyse();

    Engine fresh;
    second(fresh);
    const PeakTable& expected = fresh.findPeaks();
    EXPECT_EQ(expected.peak[7], row({51, 90})) << "the new spectra have fewer peaks than the old";
    for (int m = 0; m < 15; m++)
    {
        EXPECT_EQ(again.peak[m], expected.peak[m]) << "model " << m;
        EXPECT_EQ(again.minima[m], expected.minima[m]) << "model " << m;
        EXPECT_EQ(again.width[m], expected.width[m]) << "model " << m;
    }
}
} // namespace

namespace
{
// Three Gaussian bumps of falling height on a floor, with a deterministic
// ripple of ±2 % every few bins: noise that gives a local maximum every few
// multipoles, as a measured spectrum has.
double noisyBumps(int k)
{
    const double bumps[3][3] = {{300, 1000, 60}, {700, 500, 60}, {1100, 250, 60}}; // centre, height, width
    double value = 100.0;
    for (const auto& bump : bumps)
        value += bump[1] * std::exp(-0.5 * (k - bump[0]) * (k - bump[0]) / (bump[2] * bump[2]));
    const int ripple[] = {2, -1, 0, -2, 1};
    return value * (1.0 + 0.01 * ripple[k % 5]);
}

// Measured: only the models so declared are analysed on a smoothed copy,
// which finds the bumps, with widths and the troughs between them; every
// other row is exactly what the model analysis gives.
TEST_F(PeakAnalysis, MeasuredModelsArePeakedOnASmoothedCopy)
{
    for (int m = 0; m < 15; m++)
        setMagnitudes(engine_, m, noisyBumps);
    skyhum::engine::MeasuredModels measured{};
    measured[4] = true;
    const PeakTable table = engine_.findPeaks(measured);

    Engine models;
    for (int m = 0; m < 15; m++)
        setMagnitudes(models, m, noisyBumps);
    const PeakTable& asModels = models.findPeaks();
    EXPECT_NE(asModels.peak[4][19], 0) << "the ripple fills all 20 slots of the model analysis's row";
    EXPECT_LT(asModels.peak[4][19], 1100) << "before the third bump";
    for (int m = 0; m < 15; m++)
        if (m != 4)
        {
            EXPECT_EQ(table.peak[m], asModels.peak[m]) << "model " << m;
            EXPECT_EQ(table.minima[m], asModels.minima[m]) << "model " << m;
            EXPECT_EQ(table.width[m], asModels.width[m]) << "model " << m;
        }

    const Row& peak = table.peak[4];
    ASSERT_EQ(peak[3], 0) << peak[0] << " " << peak[1] << " " << peak[2] << " " << peak[3];
    EXPECT_NEAR(peak[0], 300, 3);
    EXPECT_NEAR(peak[1], 700, 3);
    EXPECT_NEAR(peak[2], 1100, 3);
    EXPECT_EQ(table.minima[4][0], 1);
    EXPECT_NEAR(table.minima[4][1], 500, 40) << "the trough between the first two bumps";
    EXPECT_NEAR(table.minima[4][2], 900, 40);
    // Half height above the trough before it: about the bumps' full width
    // at half maximum (2.35 x 60), broadened a little by the smoothing.
    EXPECT_NEAR(table.width[4][0], 150, 20);
    EXPECT_NEAR(table.width[4][1], 150, 20);
    EXPECT_EQ(table.width[4][2], 0) << "the last peak, as a model's, has no width";
}
} // namespace
