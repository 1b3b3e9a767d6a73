// The engine's part of the program's start-up, in its own process so that
// every global starts as the program finds it: buffers, the shipped spectra,
// the peak table on stdout, the blend before any synthesis, the first pass.
#include "support.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <sstream>

using namespace skyhum_test;

namespace
{
TEST(StartUp, EngineWorkOnTheShippedSpectra)
{
    for (const auto& loop : sound_overlap)
        for (const double s : loop)
            ASSERT_EQ(s, 0.0);

    EngineBuffers engine;
    for (int m = 0; m < 15; m++)
        for (int k = 0; k < 2999; k++)
            ASSERT_TRUE(fft[m][k][0] == 0.0 && fft[m][k][1] == 0.0) << m << "/" << k;

    StreamCapture readerOut(stdout);
    readAllFilesCMBFAST();
    EXPECT_EQ(readerOut.text(), "") << "the reader prints nothing";

    StreamCapture peaksOut(stdout);
    findPeaks();
    const std::string table = peaksOut.text();

    // Every model of the shipped data has peaks: ascending, at least 23
    // bins apart, from bin 23 on and at most 2996; the last has no width;
    // the slots after it are empty.
    std::string expected;
    for (int m = 0; m < 15; m++)
    {
        SCOPED_TRACE("model " + std::to_string(m));
        int count = 0;
        while (count < 20 && peak[m][count] != 0)
            count++;
        ASSERT_GE(count, 2);
        EXPECT_GE(peak[m][0], 23);
        EXPECT_LE(peak[m][count - 1], 2996);
        for (int n = 1; n < count; n++)
            EXPECT_GE(peak[m][n] - peak[m][n - 1], 23);
        EXPECT_EQ(peakBW[m][count - 1], 0);
        EXPECT_GT(peakBW[m][0], 0) << "the first acoustic peak has a width";
        for (int n = count; n < 20; n++)
            EXPECT_EQ(peak[m][n] | peakBW[m][n], 0);
        EXPECT_EQ(minima[m][0], 1);

        std::ostringstream lines;
        for (int n = 0; n < count; n++)
            lines << "file " << m << " peak number " << n << " is " << peak[m][n] << ", bw = " << peakBW[m][n] << "\n";
        expected += lines.str() + "\n\n";
    }
    EXPECT_EQ(table, expected);

    // The blend made before the first pass: every loop is still silent.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::fill(fft_out, fft_out + 5996, nan);
    for (auto& s : sound_out)
        s.store(nan);
    soundInterp(1, 0.0f);
    for (int t = 0; t < 17988; t++)
        ASSERT_EQ(sound_out[t].load(), 0.0) << t;
    for (int t = 0; t < 5996; t++)
    {
        ASSERT_EQ(sound_for_fft[t], 0.0) << t;
        ASSERT_EQ(fft_out[t], 0.0) << t;
    }

    // The first pass gives sound, and the next blend plays it.
    modFFT();
    double loudest = 0.0;
    for (const auto& loop : sound_overlap)
        for (const double s : loop)
            loudest = std::max(loudest, std::fabs(s));
    EXPECT_EQ(loudest, 1.0);
    soundInterp(1, 0.0f);
    for (int t = 0; t < 17988; t++)
        ASSERT_EQ(sound_out[t].load(), sound_overlap[0][t]) << t;
}

// The program's start-up and the band notification after it, with `between`
// run before and after every step. Returns the fifteen loops.
template <typename Between>
std::vector<double> startUpLoops(Between between)
{
    std::memset(peak, 0, sizeof peak);
    std::memset(minima, 0, sizeof minima);
    std::memset(peakBW, 0, sizeof peakBW);
    freq_HP = 40;
    freq_LP = 3000;
    bwRatio = 1.0;
    restartEngineRand();
    between();
    EngineBuffers engine;
    between();
    readAllFilesCMBFAST();
    between();
    {
        StreamCapture quiet(stdout);
        findPeaks();
    }
    between();
    soundInterp(1, 0.0f);
    between();
    modFFT();
    between();
    freq_LP = 2999;
    modFFT();
    between();
    soundInterp(1, 0.0f);
    return std::vector<double>(&sound_overlap[0][0], &sound_overlap[0][0] + 15 * 17988);
}

TEST(StartUp, LoopsDoNotDependOnTheCLibrarysGenerator)
{
    const std::vector<double> undisturbed = startUpLoops([] {});
    // What a library in the process may do: start rand() over from its own
    // value and draw from it.
    const std::vector<double> disturbed = startUpLoops([] {
        std::srand(12345);
        for (int i = 0; i < 3; i++)
            std::rand();
    });
    ASSERT_EQ(disturbed.size(), undisturbed.size());
    ASSERT_GT(*std::max_element(undisturbed.begin(), undisturbed.end()), 0.0);
    for (size_t i = 0; i < undisturbed.size(); i++)
        ASSERT_EQ(disturbed[i], undisturbed[i]) << "model " << i / 17988 << " sample " << i % 17988;
}
} // namespace
