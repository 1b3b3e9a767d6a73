// skyhum-render writes the loop the program plays: the same engine calls in
// the same order, so the same random phases, sample for sample.
#include "render_harness.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>

using namespace render_test;

namespace
{
struct PlayedCase
{
    const char* name;
    std::vector<std::string> arguments;
    EngineSettings engine;
};

void PrintTo(const PlayedCase& c, std::ostream* os)
{
    *os << c.name;
}

class RenderMatchesProgram : public ::testing::TestWithParam<PlayedCase>
{
};

TEST_P(RenderMatchesProgram, SampleForSample)
{
    const PlayedCase& c = GetParam();
    const TempFolder folder;
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back((folder / "loop.wav").string());

    const RunResult run = runRender(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const WavContents wav = readWav(folder / "loop.wav");
    EXPECT_EQ(wav.rate, 5996);
    EXPECT_EQ(wav.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    const std::vector<float> expected = programLoop(c.engine, defaultSpectrumFolder());
    ASSERT_EQ(wav.left.size(), expected.size());

    size_t mismatches = 0;
    for (size_t t = 0; t < expected.size(); t++)
    {
        if (wav.left[t] != expected[t] || wav.right[t] != expected[t])
        {
            if (mismatches++ < 5)
                ADD_FAILURE() << "sample " << t << ": left " << wav.left[t] << ", right " << wav.right[t]
                              << ", program " << expected[t];
        }
    }
    EXPECT_EQ(mismatches, 0u);
    // A silent loop would match trivially.
    EXPECT_GT(std::fabs(*std::max_element(expected.begin(), expected.end(),
                                          [](float a, float b) { return std::fabs(a) < std::fabs(b); })),
              0.1f);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, RenderMatchesProgram,
    ::testing::Values(
        // What the first Play after start-up plays.
        PlayedCase{"defaults", {}, {}},
        PlayedCase{"every option",
                   {"--config", "3", "--position", "1.4", "--band", "100:800", "--peak-width", "0.5", "--gain", "0.8"},
                   {3, 1.4f, 100, 800, 0.5, 0.8f}},
        // A position between the slider's steps goes to the nearest step:
        // 0.4996 plays as 0.5.
        PlayedCase{"position between slider steps", {"--config", "2", "--position", "0.4996"}, {2, 0.5f}},
        PlayedCase{"last model, narrowest peaks, full gain",
                   {"--config", "5", "--position", "2", "--peak-width", "0.01", "--gain", "1"},
                   {5, 2.0f, 40, 2999, 0.01, 1.0f}}));

// --loops N repeats the one loop N times; at a resampled rate too, where the
// loop is resampled once and then repeated.
class RenderLoops : public ::testing::TestWithParam<int>
{
};

TEST_P(RenderLoops, TwoLoopsAreTwoCopiesOfOne)
{
    const int rate = GetParam();
    const TempFolder folder;
    const std::string rateText = std::to_string(rate);
    ASSERT_EQ(runRender({"--rate", rateText, (folder / "one.wav").string()}).exitCode, 0);
    ASSERT_EQ(runRender({"--rate", rateText, "--loops", "2", (folder / "two.wav").string()}).exitCode, 0);

    const WavContents one = readWav(folder / "one.wav");
    const WavContents two = readWav(folder / "two.wav");
    const size_t period = 3 * static_cast<size_t>(rate);
    ASSERT_EQ(one.left.size(), period);
    ASSERT_EQ(two.left.size(), 2 * period);
    for (size_t t = 0; t < period; t++)
    {
        ASSERT_EQ(two.left[t], one.left[t]) << "sample " << t;
        ASSERT_EQ(two.left[period + t], one.left[t]) << "sample " << period + t;
        ASSERT_EQ(two.right[period + t], one.left[t]) << "sample " << period + t;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, RenderLoops, ::testing::Values(5996, 44100));

// 16-bit output holds the float loop at full scale 32767, within one step.
TEST(RenderFormat, Pcm16HoldsTheFloatLoop)
{
    const TempFolder folder;
    ASSERT_EQ(runRender({"--gain", "1", "--rate", "48000", (folder / "float.wav").string()}).exitCode, 0);
    ASSERT_EQ(runRender({"--gain", "1", "--rate", "48000", "--format", "pcm16", (folder / "pcm.wav").string()}).exitCode, 0);

    const WavContents exact = readWav(folder / "float.wav");
    const WavContents pcm = readWav(folder / "pcm.wav");
    EXPECT_EQ(pcm.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(pcm.rate, 48000);
    ASSERT_EQ(pcm.leftPcm.size(), exact.left.size());
    for (size_t t = 0; t < exact.left.size(); t++)
    {
        const double full = std::fmin(std::fmax(exact.left[t] * 32767.0, -32768.0), 32767.0);
        ASSERT_LE(std::fabs(pcm.leftPcm[t] - full), 1.0) << "sample " << t << " of " << exact.left[t];
    }
}
} // namespace
