// The synthesis pass: masked spectra with random phases, inverse
// transforms, triangular windows, overlap-add and normalisation.
#include "support.h"

#include "engine/segment_window.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

using namespace skyhum_test;
using skyhum::engine::Engine;
using skyhum::engine::PeakTable;
using skyhum::engine::PhaseGenerator;
using skyhum::engine::SynthesisSettings;

namespace
{
// What reading the fifteen spectra draws (one phase a bin), and a pass.
constexpr long kReaderDraws = 15L * 2999L;
constexpr long kPassDraws = 15L * 6L * 2999L;

double window(int t)
{
    return t <= 2997 ? t / 2998.0 : 2.0 - t / 2998.0;
}

// The forward transform of one segment's samples as they were before the
// window: the window is divided out of samples 1..5995; sample 0, where the
// window is 0, follows from the samples summing to zero, which holds
// whenever bin 0 is silent. A wrong sample 0 would still show, as the same
// offset in every bin.
class UnwindowedSpectrum
{
public:
    UnwindowedSpectrum()
        : samples_(fftw_alloc_real(5996), &fftw_free),
          bins_(fftw_alloc_complex(2999), &fftw_free),
          plan_(fftw_plan_dft_r2c_1d(5996, samples_.get(), bins_.get(), FFTW_ESTIMATE), &fftw_destroy_plan)
    {
    }

    const fftw_complex* of(Engine& engine, int m, int j)
    {
        double* x = samples_.get();
        const double* const segment = engine.segment(m, j);
        double sum = 0.0;
        for (int t = 1; t < 5996; t++)
        {
            x[t] = segment[t] / window(t);
            sum += x[t];
        }
        x[0] = -sum;
        fftw_execute(plan_.get());
        return bins_.get();
    }

private:
    std::unique_ptr<double, void (*)(void*)> samples_;
    std::unique_ptr<fftw_complex, void (*)(void*)> bins_;
    std::unique_ptr<fftw_plan_s, void (*)(fftw_plan)> plan_;
};

// Every segment of model m, transformed forward again before its window,
// carries 5996 times (the inverse transform is unnormalised) the expected
// magnitude of each bin at that bin's phase: draw (6 m + j) 2999 + k of the
// pass. Bins 0 and 2998 keep only their real part.
void expectSegmentsCarry(Engine& engine, int m, const std::vector<double>& magnitude, const std::vector<double>& phases)
{
    ASSERT_EQ(magnitude[0], 0.0) << "the check needs bin 0 silent";
    double largest = 0.0;
    for (const double v : magnitude)
        largest = std::max(largest, v);
    const double tolerance = 1e-11 * 5996.0 * std::max(largest, 1.0);

    UnwindowedSpectrum spectrum;
    for (int j = 0; j < 6; j++)
    {
        const fftw_complex* bins = spectrum.of(engine, m, j);
        for (int k = 0; k < 2999; k++)
        {
            const double phase = phases[(m * 6 + j) * 2999 + k];
            const double v = 5996.0 * magnitude[k];
            const bool realOnly = k == 0 || k == 2998;
            ASSERT_NEAR(bins[k][0], v * std::cos(phase), tolerance) << "model " << m << " segment " << j << " bin " << k;
            ASSERT_NEAR(bins[k][1], realOnly ? 0.0 : v * std::sin(phase), tolerance)
                << "model " << m << " segment " << j << " bin " << k;
        }
    }
}

// The pass done the plain way, one bin, segment and loop after the other
// on this thread, with the engine's peak table and plans and the phases of
// `generator`: the loops that synthesise must give to the last bit, however
// it shares out its work, when its own generator stands where `generator`
// stood.
std::vector<double> sequentialPass(Engine& engine, const SynthesisSettings& settings, PhaseGenerator& generator)
{
    const PeakTable& table = engine.peaks();
    for (int m = 0; m < 15; m++)
    {
        const fftw_complex* const spectrum = engine.modelSpectrum(m);
        double magnitude[2999];
        for (int k = 0; k < 2999; k++)
        {
            bool nearPeak = false;
            for (int n = 0; n < 20 && table.peak[m][n] != 0; n++)
                if (table.width[m][n] * settings.peakWidthFactor * 0.5 > std::abs(k - table.peak[m][n]))
                {
                    nearPeak = true;
                    break;
                }
            magnitude[k] = nearPeak && k >= settings.bandLow && k <= settings.bandHigh
                               ? std::hypot(spectrum[k][0], spectrum[k][1])
                               : 0.0;
        }
        for (int j = 0; j < 6; j++)
        {
            fftw_complex* const input = engine.segmentSpectrum(m, j);
            for (int k = 0; k < 2999; k++)
            {
                const double phase = static_cast<double>(generator.next()) / 2147483647.0 * 6.2831853 - 3.14159265;
                const double v = magnitude[k];
                input[k][0] = v == 0.0 ? 0.0 : v * std::cos(phase);
                input[k][1] = v == 0.0 ? 0.0 : v * std::sin(phase);
            }
            engine.transformSegment(m, j);
            double* const segment = engine.segment(m, j);
            for (int t = 0; t < 5996; t++)
                segment[t] *= t <= 2997 ? t / 2998.0 : 2.0 - t / 2998.0;
        }
    }
    std::vector<double> loops(15 * 17988);
    double max = 0.0;
    for (int m = 0; m < 15; m++)
        for (int j = 0; j < 6; j++)
            for (int t = 0; t < 2998; t++)
            {
                const double s = engine.segment(m, j)[t] + engine.segment(m, j >= 1 ? j - 1 : 5)[t + 2998];
                loops[m * 17988 + j * 2998 + t] = s;
                if (std::fabs(s) > max)
                    max = std::fabs(s);
            }
    if (max != 0.0)
        for (double& s : loops)
            s /= max;
    return loops;
}

// Index of the first sample whose bits differ from the reference's, or -1.
long firstDifference(const Engine& engine, const std::vector<double>& reference)
{
    for (size_t i = 0; i < reference.size(); i++)
        if (std::memcmp(&reference[i], &engine.loop(static_cast<int>(i / 17988))[i % 17988], sizeof(double)) != 0)
            return static_cast<long>(i);
    return -1;
}

struct Settings
{
    const char* name;
    SynthesisSettings settings; // band low, band high, peak-width factor
};

void PrintTo(const Settings& s, std::ostream* os)
{
    *os << s.name;
}

// --- On the shipped spectra ----------------------------------------------

class ShippedSynthesis : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine_.setSpectra(skyhum::core::spectraOf(skyhum::core::readSetToPlay({})));
        engine_.findPeaks();
    }

    // The magnitude that bin k of model m keeps: its modulus when it lies
    // strictly closer to some listed peak than width x factor / 2, and
    // inside the band; else 0.
    std::vector<double> maskedMagnitudes(int m, const SynthesisSettings& settings)
    {
        const PeakTable& table = engine_.peaks();
        std::vector<double> kept(2999, 0.0);
        for (int n = 0; n < 20 && table.peak[m][n] != 0; n++)
        {
            const double reach = table.width[m][n] * settings.peakWidthFactor * 0.5;
            for (int k = std::max(settings.bandLow, 0); k <= std::min(settings.bandHigh, 2998); k++)
                if (reach > std::abs(k - table.peak[m][n]))
                    kept[k] = modulus(engine_.modelSpectrum(m)[k]);
        }
        return kept;
    }

    Engine engine_;
};

class ShippedSynthesisSettings : public ShippedSynthesis, public ::testing::WithParamInterface<Settings>
{
};

TEST_P(ShippedSynthesisSettings, SegmentsCarryTheMaskedMagnitudesAtFreshPhases)
{
    const SynthesisSettings& settings = GetParam().settings;
    const std::vector<double> phases = phasesFrom(generatorAfter(kReaderDraws), kPassDraws);

    engine_.synthesise(settings);

    int sounding = 0;
    for (int m = 0; m < 15; m++)
    {
        const std::vector<double> kept = maskedMagnitudes(m, settings);
        for (const double v : kept)
            sounding += v > 0.0;
        expectSegmentsCarry(engine_, m, kept, phases);
    }
    EXPECT_GT(sounding, 15) << "the settings leave something to hear";
}

TEST_P(ShippedSynthesisSettings, LoopsAreBitIdenticalToAPlainSequentialPass)
{
    const SynthesisSettings& settings = GetParam().settings;
    // Two passes back to back: the second goes on with the generator where
    // the first left it.
    PhaseGenerator generator = generatorAfter(kReaderDraws);
    const std::vector<double> first = sequentialPass(engine_, settings, generator);
    const std::vector<double> second = sequentialPass(engine_, settings, generator);

    engine_.synthesise(settings);
    EXPECT_EQ(firstDifference(engine_, first), -1) << "first pass";
    engine_.synthesise(settings);
    EXPECT_EQ(firstDifference(engine_, second), -1) << "second pass";
    EXPECT_NE(first, second) << "a new pass draws new phases";
}

TEST_P(ShippedSynthesisSettings, APassDrawsExactly269910Phases)
{
    const PhaseGenerator before = generatorAfter(kReaderDraws);
    engine_.synthesise(GetParam().settings);
    const int next = nextDraw(engine_);
    EXPECT_EQ(next, drawAfter(before, kPassDraws));
}

INSTANTIATE_TEST_SUITE_P(Settings, ShippedSynthesisSettings,
                         ::testing::Values(Settings{"Default", {40, 3000, 1.0}}, Settings{"Band100To1500", {100, 1500, 0.5}},
                                           Settings{"LowestPeakWidth", {40, 3000, 0.01}}),
                         [](const ::testing::TestParamInfo<Settings>& info) { return std::string(info.param.name); });

TEST_F(ShippedSynthesis, LoopsAreTheOverlapAddedSegmentsScaledTogetherToPeak1)
{
    engine_.synthesise(SynthesisSettings{});

    // The windowed segments, overlap-added by loop position: position q lies
    // in the first half of segment q / 2998 and the second half of the one
    // before it, circularly.
    std::vector<double> sums(15 * 17988);
    double loudest = 0.0;
    for (int m = 0; m < 15; m++)
        for (int q = 0; q < 17988; q++)
        {
            const int j = q / 2998, t = q % 2998;
            const double s = engine_.segment(m, j)[t] + engine_.segment(m, (j + 5) % 6)[t + 2998];
            sums[m * 17988 + q] = s;
            loudest = std::max(loudest, std::fabs(s));
        }
    ASSERT_GT(loudest, 0.0);

    double largest = 0.0;
    for (int m = 0; m < 15; m++)
        for (int q = 0; q < 17988; q++)
        {
            ASSERT_DOUBLE_EQ(engine_.loop(m)[q], sums[m * 17988 + q] / loudest) << m << "/" << q;
            largest = std::max(largest, std::fabs(engine_.loop(m)[q]));
        }
    EXPECT_EQ(largest, 1.0) << "some sample is exactly +-1 and none louder";
}

TEST_F(ShippedSynthesis, ABandWithoutPeakWindowsGivesSilentLoops)
{
    engine_.synthesise({1, 1, 1.0});

    for (int m = 0; m < 15; m++)
        for (int q = 0; q < 17988; q++)
            ASSERT_EQ(engine_.loop(m)[q], 0.0) << m << "/" << q; // also false for NaN
}

// --- The mask, on spectra shaped to give chosen peaks ----------------------

struct PeakWidth
{
    int bin;
    int width;
};
using Knots = std::vector<std::pair<int, double>>;

// A peak that the analysis leaves without a width, as it leaves the last
// peak of every row: it closes the listed ones, which would otherwise lose
// the width of the last.
int closingPeak(const std::vector<PeakWidth>& listed)
{
    return std::min(listed.back().bin + 200, 2996);
}

// Piecewise-linear magnitudes (knots (bin, value) from bin 0 to 2998, never
// below 10) whose analysis gives the listed peaks with their widths, then
// the closing peak. A minimum lies halfway between neighbouring peaks. A
// peak stands 100 above the minimum before it; with a width, it rises past
// half that height at `start` and falls back below it at start + width,
// both inside its minima, and the next minimum is as low as the one before;
// with width 0 it never falls back to half height, the next minimum being
// 60 higher. Listed peaks must be 23 bins apart, from bin 23 on, as the
// analysis wants them.
Knots shapedPeaks(const std::vector<PeakWidth>& listed)
{
    std::vector<PeakWidth> peaks = listed;
    peaks.push_back({closingPeak(listed), 0});
    if (peaks.back().bin - listed.back().bin < 23)
        throw std::logic_error("no room for the closing peak");
    Knots knots{{0, 10.0}, {1, 10.0}};
    int lo = 1;
    double base = 10.0;
    for (size_t i = 0; i < peaks.size(); i++)
    {
        const auto [p, w] = peaks[i];
        const int hi = i + 1 < peaks.size() ? (p + peaks[i + 1].bin) / 2 : 2998;
        if (w == 0)
        {
            knots.push_back({p, base + 100});
            knots.push_back({hi, base + 60});
            base += 60;
        }
        else
        {
            const int start = std::max(std::min(p - w / 2, hi - 1 - w), lo + 2);
            const int end = start + w;
            if (start > p || end <= p || end >= hi)
                throw std::logic_error("no room for the width of the peak at " + std::to_string(p));
            knots.push_back({start - 1, base + 49});
            if (start < p)
                knots.push_back({start, base + 51});
            knots.push_back({p, base + 100});
            if (end - 1 > p)
                knots.push_back({end - 1, base + 51});
            knots.push_back({end, base + 49});
            knots.push_back({hi, base});
        }
        lo = hi;
    }
    return knots;
}

// Model m shaped to give the listed peaks; asserts that the analysis gives
// them with their widths.
void shapeModel(Engine& engine, int m, const std::vector<PeakWidth>& listed)
{
    const Knots knots = shapedPeaks(listed);
    fftw_complex* const z = engine.modelSpectrum(m);
    size_t i = 1;
    for (int k = 0; k < 2999; k++)
    {
        while (knots[i].first < k)
            i++;
        const auto [x0, y0] = knots[i - 1];
        const auto [x1, y1] = knots[i];
        const double v = y0 + (k - x0) * (y1 - y0) / (x1 - x0);
        // A phase that is not 0, so that only the modulus gives v back.
        z[k][0] = 0.6 * v;
        z[k][1] = -0.8 * v;
    }
}

PeakTable::Row rowOf(const std::vector<int>& values)
{
    PeakTable::Row row{};
    std::copy(values.begin(), values.begin() + std::min<std::ptrdiff_t>(values.size(), 20), row.begin());
    return row;
}

void expectRows(const PeakTable& table, int m, const std::vector<PeakWidth>& listed)
{
    std::vector<int> bins, widths;
    for (const auto& [bin, width] : listed)
    {
        bins.push_back(bin);
        widths.push_back(width);
    }
    bins.push_back(closingPeak(listed));
    widths.push_back(0);
    ASSERT_EQ(table.peak[m], rowOf(bins)) << "model " << m << " is shaped as listed";
    ASSERT_EQ(table.width[m], rowOf(widths)) << "model " << m << " is shaped as listed";
}

struct MaskCase
{
    const char* name;
    SynthesisSettings settings;             // band low, band high, peak-width factor
    std::vector<PeakWidth> peaks;           // peaks of model 0 and their widths
    std::vector<std::pair<int, int>> kept;  // inclusive ranges of bins that sound
};

void PrintTo(const MaskCase& c, std::ostream* os)
{
    *os << c.name;
}

class PeakMask : public ::testing::TestWithParam<MaskCase>
{
protected:
    // Model 1's row follows model 0's in memory: a walk that runs past
    // model 0's 20 slots would find this peak.
    static inline const std::vector<PeakWidth> kModel1 = {{2500, 30}};

    Engine engine_;
};

TEST_P(PeakMask, KeepsTheBinsInsideThePeakWindowsAndTheBand)
{
    const MaskCase& c = GetParam();
    shapeModel(engine_, 0, c.peaks);
    shapeModel(engine_, 1, kModel1);
    const PeakTable& table = engine_.findPeaks();
    expectRows(table, 0, c.peaks);
    expectRows(table, 1, kModel1);

    std::vector<double> expected(2999, 0.0);
    for (const auto& [from, to] : c.kept)
        for (int k = from; k <= to; k++)
            expected[k] = modulus(engine_.modelSpectrum(0)[k]);
    // The shapes are written straight in, drawing nothing: the engine's
    // generator still stands at its start.
    const std::vector<double> phases = phasesFrom(PhaseGenerator(), kPassDraws);

    engine_.synthesise(c.settings);

    expectSegmentsCarry(engine_, 0, expected, phases);
}

std::vector<PeakWidth> fullRow()
{
    // 20 peaks, none followed by a 0 slot, and a 21st that the row has no
    // room for. The analysis never gives the 20th a width (nothing bounds
    // it above), so the 19th, the last slot that can sound, is the only one
    // with a width.
    std::vector<PeakWidth> peaks;
    for (int n = 1; n <= 20; n++)
        peaks.push_back({100 * n, n == 19 ? 30 : 0});
    return peaks;
}

const MaskCase kMasks[] = {
    {"Width30KeepsDistance14", {40, 3000, 1.0}, {{1000, 30}}, {{986, 1014}}},
    {"Width31KeepsDistance15", {40, 3000, 1.0}, {{1000, 31}}, {{985, 1015}}},
    {"FactorScalesTheWidth", {40, 3000, 0.5}, {{1000, 60}}, {{986, 1014}}},
    {"LowestFactorKeepsOnlyThePeakBin", {40, 3000, 0.01}, {{1000, 200}, {2000, 1}}, {{1000, 1000}, {2000, 2000}}},
    {"WidthZeroKeepsNothingButTheWalkGoesOn", {40, 3000, 1.0}, {{500, 0}, {1000, 30}}, {{986, 1014}}},
    {"OverlappingWindowsKeepTheirUnion", {40, 3000, 1.0}, {{1000, 30}, {1023, 31}}, {{986, 1038}}},
    {"BandEdgesAreInclusive", {990, 1005, 1.0}, {{1000, 30}}, {{990, 1005}}},
    {"OneBinBand", {1000, 1000, 1.0}, {{1000, 30}, {2000, 30}}, {{1000, 1000}}},
    {"WindowReachesTheLastBin", {40, 3000, 2.0}, {{2973, 30}}, {{2944, 2998}}},
    {"WalkCoversAll20SlotsAndStopsThere", {40, 3000, 1.0}, fullRow(), {{1886, 1914}}},
};

INSTANTIATE_TEST_SUITE_P(Examples, PeakMask, ::testing::ValuesIn(kMasks),
                         [](const ::testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.name); });

// --- Window, overlap-add and normalisation on their own -------------------

class LoopAssembly : public ::testing::Test
{
protected:
    Engine engine_;
};

// The window every segment of a pass takes: a rise over the first half
// and a fall over the second that add up to one where halves overlap.
TEST(SegmentWindow, HalvesAddUpToOne)
{
    std::vector<double> w(5996, 1.0);

    skyhum::engine::windowSegment(w.data());

    ASSERT_EQ(w[0], 0.0);
    ASSERT_EQ(w[2998], 1.0);
    ASSERT_NEAR(w[2997], 2997.0 / 2998.0, 1e-15);
    ASSERT_NEAR(w[5995], 1.0 / 2998.0, 1e-15);
    for (int t = 0; t < 2998; t++)
    {
        ASSERT_NEAR(w[t] + w[t + 2998], 1.0, 1e-15) << "t " << t;
        ASSERT_LT(w[t], w[t + 1]);
        ASSERT_GT(w[t + 2998], t + 2999 < 5996 ? w[t + 2999] : 0.0);
    }
}

TEST_F(LoopAssembly, OverlapAddIsCircularAndWritesEveryPosition)
{
    // Every sample of every segment holds its own code.
    auto code = [](int m, int j, int t) { return (m * 6.0 + j) * 8192.0 + t; };
    for (int m = 0; m < 15; m++)
        for (int j = 0; j < 6; j++)
            for (int t = 0; t < 5996; t++)
                engine_.segment(m, j)[t] = code(m, j, t);
    for (int m = 0; m < 15; m++)
        std::fill(engine_.loop(m), engine_.loop(m) + 17988, std::numeric_limits<double>::quiet_NaN());

    engine_.assembleLoops();

    for (int m = 0; m < 15; m++)
    {
        const double* const loop = engine_.loop(m);
        // The seam: position 0 is segment 5's sample 2998 plus segment 0's
        // sample 0; the loop's last position ends segment 5's first half.
        EXPECT_EQ(loop[0], code(m, 5, 2998) + code(m, 0, 0));
        EXPECT_EQ(loop[17987], code(m, 5, 2997) + code(m, 4, 5995));
        for (int q = 0; q < 17988; q++)
        {
            const int j = q / 2998, t = q % 2998;
            ASSERT_EQ(loop[q], code(m, j, t) + code(m, (j + 5) % 6, t + 2998)) << m << "/" << q;
        }
    }
}

TEST_F(LoopAssembly, NormalisationScalesAllLoopsByTheirCommonLoudestSample)
{
    for (int m = 0; m < 15; m++)
        for (int t = 0; t < 17988; t++)
            engine_.loop(m)[t] = std::sin(0.01 * t + m) * 0.5;
    engine_.loop(3)[100] = -8.0;                                   // the loudest sample is negative
    engine_.loop(9)[5] = 2.0;                                      // loudest of its own loop only
    engine_.loop(12)[7] = std::numeric_limits<double>::quiet_NaN(); // never taken as the maximum
    std::vector<double> before;
    for (int m = 0; m < 15; m++)
        before.insert(before.end(), engine_.loop(m), engine_.loop(m) + 17988);

    engine_.normaliseLoops();

    EXPECT_EQ(engine_.loop(3)[100], -1.0);
    EXPECT_EQ(engine_.loop(9)[5], 0.25);
    for (int m = 0; m < 15; m++)
        for (int t = 0; t < 17988; t++)
            if (!(m == 12 && t == 7))
            {
                ASSERT_EQ(engine_.loop(m)[t], before[m * 17988 + t] / 8.0) << m << "/" << t;
            }
}
} // namespace
