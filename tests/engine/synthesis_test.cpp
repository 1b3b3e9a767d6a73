// The synthesis pass: masked spectra with random phases, inverse
// transforms, triangular windows, overlap-add and normalisation.
#include "support.h"

#include <cstring>
#include <limits>

using namespace skyhum_test;

namespace
{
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

    const fftw_complex* of(int m, int j)
    {
        double* x = samples_.get();
        double sum = 0.0;
        for (int t = 1; t < 5996; t++)
        {
            x[t] = sound_sec[m][j][t] / window(t);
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
void expectSegmentsCarry(int m, const std::vector<double>& magnitude, const std::vector<double>& phases)
{
    ASSERT_EQ(magnitude[0], 0.0) << "the check needs bin 0 silent";
    double largest = 0.0;
    for (const double v : magnitude)
        largest = std::max(largest, v);
    const double tolerance = 1e-11 * 5996.0 * std::max(largest, 1.0);

    UnwindowedSpectrum spectrum;
    for (int j = 0; j < 6; j++)
    {
        const fftw_complex* bins = spectrum.of(m, j);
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
// on this thread, with the engine's plans and generator: the loops that
// modFFT must give to the last bit, however it shares out its work.
std::vector<double> sequentialPass()
{
    for (int m = 0; m < 15; m++)
    {
        double magnitude[2999];
        for (int k = 0; k < 2999; k++)
        {
            bool nearPeak = false;
            for (int n = 0; n < 20 && peak[m][n] != 0; n++)
                if (peakBW[m][n] * bwRatio * 0.5 > std::abs(k - peak[m][n]))
                {
                    nearPeak = true;
                    break;
                }
            magnitude[k] = nearPeak && k >= freq_HP && k <= freq_LP ? std::hypot(fft[m][k][0], fft[m][k][1]) : 0.0;
        }
        for (int j = 0; j < 6; j++)
        {
            for (int k = 0; k < 2999; k++)
            {
                const double phase = dRand() * 6.2831853 - 3.14159265;
                const double v = magnitude[k];
                fft_sec[m][j][k][0] = v == 0.0 ? 0.0 : v * std::cos(phase);
                fft_sec[m][j][k][1] = v == 0.0 ? 0.0 : v * std::sin(phase);
            }
            fftw_execute(ifft_plan_sec[m][j]);
            for (int t = 0; t < 5996; t++)
                sound_sec[m][j][t] *= t <= 2997 ? t / 2998.0 : 2.0 - t / 2998.0;
        }
    }
    std::vector<double> loops(15 * 17988);
    double max = 0.0;
    for (int m = 0; m < 15; m++)
        for (int j = 0; j < 6; j++)
            for (int t = 0; t < 2998; t++)
            {
                const double s = sound_sec[m][j][t] + sound_sec[m][j >= 1 ? j - 1 : 5][t + 2998];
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
long firstDifference(const std::vector<double>& reference)
{
    for (size_t i = 0; i < reference.size(); i++)
        if (std::memcmp(&reference[i], &sound_overlap[i / 17988][i % 17988], sizeof(double)) != 0)
            return static_cast<long>(i);
    return -1;
}

struct Settings
{
    const char* name;
    int high; // freq_HP
    int low;  // freq_LP
    double ratio;
};

void apply(const Settings& s)
{
    freq_HP = s.high;
    freq_LP = s.low;
    bwRatio = s.ratio;
}

// --- On the shipped spectra ----------------------------------------------

class ShippedSynthesis : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        engine_ = std::make_unique<EngineBuffers>();
        spectrumFolder.clear();
        readAllFilesCMBFAST();
        StreamCapture quiet(stdout);
        findPeaks();
    }
    static void TearDownTestSuite() { engine_.reset(); }

    void SetUp() override { restartEngineRand(); }
    void TearDown() override { apply({"", 40, 3000, 1.0}); }

    // The magnitude that bin k of model m keeps: its modulus when it lies
    // strictly closer to some listed peak than width x bwRatio / 2, and
    // inside the band; else 0.
    static std::vector<double> maskedMagnitudes(int m)
    {
        std::vector<double> kept(2999, 0.0);
        for (int n = 0; n < 20 && peak[m][n] != 0; n++)
        {
            const double reach = peakBW[m][n] * bwRatio * 0.5;
            for (int k = std::max(freq_HP, 0); k <= std::min(freq_LP, 2998); k++)
                if (reach > std::abs(k - peak[m][n]))
                    kept[k] = modulus(fft[m][k]);
        }
        return kept;
    }

    static std::unique_ptr<EngineBuffers> engine_;
};

std::unique_ptr<EngineBuffers> ShippedSynthesis::engine_;

class ShippedSynthesisSettings : public ShippedSynthesis, public ::testing::WithParamInterface<Settings>
{
};

TEST_P(ShippedSynthesisSettings, SegmentsCarryTheMaskedMagnitudesAtFreshPhases)
{
    apply(GetParam());
    const std::vector<double> phases = phasesFromStart(kPassDraws);

    modFFT();

    int sounding = 0;
    for (int m = 0; m < 15; m++)
    {
        const std::vector<double> kept = maskedMagnitudes(m);
        for (const double v : kept)
            sounding += v > 0.0;
        expectSegmentsCarry(m, kept, phases);
    }
    EXPECT_GT(sounding, 15) << "the settings leave something to hear";
}

TEST_P(ShippedSynthesisSettings, LoopsAreBitIdenticalToAPlainSequentialPass)
{
    apply(GetParam());
    // Two passes back to back: the second goes on with the generator where
    // the first left it.
    const std::vector<double> first = sequentialPass();
    const std::vector<double> second = sequentialPass();
    restartEngineRand();

    modFFT();
    EXPECT_EQ(firstDifference(first), -1) << "first pass";
    modFFT();
    EXPECT_EQ(firstDifference(second), -1) << "second pass";
    EXPECT_NE(first, second) << "a new pass draws new phases";
}

TEST_P(ShippedSynthesisSettings, APassDrawsExactly269910Phases)
{
    apply(GetParam());
    modFFT();
    const int next = engineRand();
    EXPECT_EQ(next, randAfter(kPassDraws));
}

INSTANTIATE_TEST_SUITE_P(Settings, ShippedSynthesisSettings,
                         ::testing::Values(Settings{"Default", 40, 3000, 1.0}, Settings{"Band100To1500", 100, 1500, 0.5},
                                           Settings{"LowestPeakWidth", 40, 3000, 0.01}),
                         [](const ::testing::TestParamInfo<Settings>& info) { return std::string(info.param.name); });

TEST_F(ShippedSynthesis, LoopsAreTheOverlapAddedSegmentsScaledTogetherToPeak1)
{
    modFFT();

    // The windowed segments, overlap-added by loop position: position q lies
    // in the first half of segment q / 2998 and the second half of the one
    // before it, circularly.
    std::vector<double> sums(15 * 17988);
    double loudest = 0.0;
    for (int m = 0; m < 15; m++)
        for (int q = 0; q < 17988; q++)
        {
            const int j = q / 2998, t = q % 2998;
            const double s = sound_sec[m][j][t] + sound_sec[m][(j + 5) % 6][t + 2998];
            sums[m * 17988 + q] = s;
            loudest = std::max(loudest, std::fabs(s));
        }
    ASSERT_GT(loudest, 0.0);

    double largest = 0.0;
    for (int m = 0; m < 15; m++)
        for (int q = 0; q < 17988; q++)
        {
            ASSERT_DOUBLE_EQ(sound_overlap[m][q], sums[m * 17988 + q] / loudest) << m << "/" << q;
            largest = std::max(largest, std::fabs(sound_overlap[m][q]));
        }
    EXPECT_EQ(largest, 1.0) << "some sample is exactly +-1 and none louder";
}

TEST_F(ShippedSynthesis, ABandWithoutPeakWindowsGivesSilentLoops)
{
    apply({"", 1, 1, 1.0});
    modFFT();

    for (int m = 0; m < 15; m++)
        for (int q = 0; q < 17988; q++)
            ASSERT_EQ(sound_overlap[m][q], 0.0) << m << "/" << q; // also false for NaN
}

// --- The mask, on a synthetic spectrum -------------------------------------

struct MaskCase
{
    const char* name;
    double ratio;
    int high, low;                             // band
    std::vector<std::pair<int, int>> peaks;    // (bin, width) of model 0
    std::vector<std::pair<int, int>> kept;     // inclusive ranges of bins that sound
};

class PeakMask : public ::testing::TestWithParam<MaskCase>
{
protected:
    static void SetUpTestSuite() { engine_ = std::make_unique<EngineBuffers>(); }
    static void TearDownTestSuite() { engine_.reset(); }

    void SetUp() override
    {
        std::memset(peak, 0, sizeof peak);
        std::memset(peakBW, 0, sizeof peakBW);
        // Every bin has its own magnitude, stored at a phase that is not 0.
        for (int m = 0; m < 15; m++)
            for (int k = 0; k < 2999; k++)
            {
                fft[m][k][0] = 0.6 * magnitude(k);
                fft[m][k][1] = -0.8 * magnitude(k);
            }
        // Model 1's list follows model 0's in memory: a walk that runs past
        // model 0's 20 slots would find this peak.
        peak[1][0] = 2500;
        peakBW[1][0] = 30;
        restartEngineRand();
    }
    void TearDown() override { apply({"", 40, 3000, 1.0}); }

    static double magnitude(int k) { return 1.0 + k / 1000.0; }

    static std::unique_ptr<EngineBuffers> engine_;
};

std::unique_ptr<EngineBuffers> PeakMask::engine_;

TEST_P(PeakMask, KeepsTheBinsInsideThePeakWindowsAndTheBand)
{
    const MaskCase& c = GetParam();
    apply({"", c.high, c.low, c.ratio});
    for (size_t n = 0; n < c.peaks.size(); n++)
    {
        peak[0][n] = c.peaks[n].first;
        peakBW[0][n] = c.peaks[n].second;
    }
    std::vector<double> expected(2999, 0.0);
    for (const auto& [from, to] : c.kept)
        for (int k = from; k <= to; k++)
            expected[k] = magnitude(k);
    const std::vector<double> phases = phasesFromStart(kPassDraws);

    modFFT();

    expectSegmentsCarry(0, expected, phases);
}

std::vector<std::pair<int, int>> fullRow()
{
    // 20 peaks, none followed by a 0 slot; only the last one has a width.
    std::vector<std::pair<int, int>> peaks;
    for (int n = 1; n <= 20; n++)
        peaks.push_back({100 * n, n == 20 ? 30 : 0});
    return peaks;
}

const MaskCase kMasks[] = {
    {"Width30KeepsDistance14", 1.0, 40, 3000, {{1000, 30}}, {{986, 1014}}},
    {"Width31KeepsDistance15", 1.0, 40, 3000, {{1000, 31}}, {{985, 1015}}},
    {"RatioScalesTheWidth", 0.5, 40, 3000, {{1000, 60}}, {{986, 1014}}},
    {"LowestRatioKeepsOnlyThePeakBin", 0.01, 40, 3000, {{1000, 200}, {2000, 1}}, {{1000, 1000}, {2000, 2000}}},
    {"WidthZeroKeepsNothingButTheWalkGoesOn", 1.0, 40, 3000, {{500, 0}, {1000, 30}}, {{986, 1014}}},
    {"OverlappingWindowsKeepTheirUnion", 1.0, 40, 3000, {{1000, 30}, {1020, 31}}, {{986, 1035}}},
    {"BandEdgesAreInclusive", 1.0, 990, 1005, {{1000, 30}}, {{990, 1005}}},
    {"OneBinBand", 1.0, 1000, 1000, {{1000, 30}, {2000, 30}}, {{1000, 1000}}},
    {"WindowReachesTheLastBin", 1.0, 40, 3000, {{2990, 30}}, {{2976, 2998}}},
    {"WalkCoversAll20SlotsAndStopsThere", 1.0, 40, 3000, fullRow(), {{1986, 2014}}},
};

INSTANTIATE_TEST_SUITE_P(Examples, PeakMask, ::testing::ValuesIn(kMasks),
                         [](const ::testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.name); });

// --- Window, overlap-add and normalisation on their own -------------------

class LoopAssembly : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { engine_ = std::make_unique<EngineBuffers>(); }
    static void TearDownTestSuite() { engine_.reset(); }
    static std::unique_ptr<EngineBuffers> engine_;
};

std::unique_ptr<EngineBuffers> LoopAssembly::engine_;

TEST_F(LoopAssembly, WindowHalvesAddUpToOne)
{
    for (int m = 0; m < 15; m++)
        for (int j = 0; j < 6; j++)
            std::fill(sound_sec[m][j], sound_sec[m][j] + 5996, 1.0);

    windowSounds();

    for (int m = 0; m < 15; m++)
        for (int j = 0; j < 6; j++)
        {
            const double* w = sound_sec[m][j];
            ASSERT_EQ(w[0], 0.0);
            ASSERT_EQ(w[2998], 1.0);
            ASSERT_NEAR(w[2997], 2997.0 / 2998.0, 1e-15);
            ASSERT_NEAR(w[5995], 1.0 / 2998.0, 1e-15);
            for (int t = 0; t < 2998; t++)
            {
                ASSERT_NEAR(w[t] + w[t + 2998], 1.0, 1e-15) << "model " << m << " segment " << j << " t " << t;
                ASSERT_LT(w[t], w[t + 1]);
                ASSERT_GT(w[t + 2998], t + 2999 < 5996 ? w[t + 2999] : 0.0);
            }
        }
}

TEST_F(LoopAssembly, OverlapAddIsCircularAndWritesEveryPosition)
{
    // Every sample of every segment holds its own code.
    auto code = [](int m, int j, int t) { return (m * 6.0 + j) * 8192.0 + t; };
    for (int m = 0; m < 15; m++)
        for (int j = 0; j < 6; j++)
            for (int t = 0; t < 5996; t++)
                sound_sec[m][j][t] = code(m, j, t);
    for (auto& loop : sound_overlap)
        std::fill(std::begin(loop), std::end(loop), std::numeric_limits<double>::quiet_NaN());

    writeTotalSounds();

    for (int m = 0; m < 15; m++)
    {
        // The seam: position 0 is segment 5's sample 2998 plus segment 0's
        // sample 0; the loop's last position ends segment 5's first half.
        EXPECT_EQ(sound_overlap[m][0], code(m, 5, 2998) + code(m, 0, 0));
        EXPECT_EQ(sound_overlap[m][17987], code(m, 5, 2997) + code(m, 4, 5995));
        for (int q = 0; q < 17988; q++)
        {
            const int j = q / 2998, t = q % 2998;
            ASSERT_EQ(sound_overlap[m][q], code(m, j, t) + code(m, (j + 5) % 6, t + 2998)) << m << "/" << q;
        }
    }
}

TEST_F(LoopAssembly, NormalisationScalesAllLoopsByTheirCommonLoudestSample)
{
    for (int m = 0; m < 15; m++)
        for (int t = 0; t < 17988; t++)
            sound_overlap[m][t] = std::sin(0.01 * t + m) * 0.5;
    sound_overlap[3][100] = -8.0;                                   // the loudest sample is negative
    sound_overlap[9][5] = 2.0;                                      // loudest of its own loop only
    sound_overlap[12][7] = std::numeric_limits<double>::quiet_NaN(); // never taken as the maximum
    std::vector<double> before(&sound_overlap[0][0], &sound_overlap[0][0] + 15 * 17988);

    normTotalSounds();

    EXPECT_EQ(sound_overlap[3][100], -1.0);
    EXPECT_EQ(sound_overlap[9][5], 0.25);
    for (int m = 0; m < 15; m++)
        for (int t = 0; t < 17988; t++)
            if (!(m == 12 && t == 7))
            {
                ASSERT_EQ(sound_overlap[m][t], before[m * 17988 + t] / 8.0) << m << "/" << t;
            }
}
} // namespace
