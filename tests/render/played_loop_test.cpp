// skyhum-render writes the loop the program plays: the same start-up
// sequence, so the same random phases, sample for sample. The tool and the
// program share that sequence, so a fault in it would pass a comparison of
// the two; the files' hashes and the peak table are also held against what
// the tool wrote before the engine became a value.
#include "render_harness.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>

using namespace render_test;

namespace
{
using skyhum::render::RenderOptions;

// The controls a command line sets, each named, so that the cases do not
// hang on the order of RenderOptions' fields.
RenderOptions blendOf(int configuration, float position)
{
    RenderOptions options;
    options.configuration = configuration;
    options.position = position;
    return options;
}

RenderOptions controls(int configuration, float position, int bandLow, int bandHigh, double peakWidth, float gain)
{
    RenderOptions options = blendOf(configuration, position);
    options.bandLow = bandLow;
    options.bandHigh = bandHigh;
    options.peakWidth = peakWidth;
    options.gain = gain;
    return options;
}

struct PlayedCase
{
    const char* name;
    std::vector<std::string> arguments;
    RenderOptions options;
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
    const std::vector<float> expected = programLoop(c.options);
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
        PlayedCase{"defaults", {}, RenderOptions{}},
        PlayedCase{"every option",
                   {"--config", "3", "--position", "1.4", "--band", "100:800", "--peak-width", "0.5", "--gain", "0.8"},
                   controls(3, 1.4f, 100, 800, 0.5, 0.8f)},
        // A position between the slider's steps goes to the nearest step:
        // 0.4996 plays as 0.5.
        PlayedCase{"position between slider steps", {"--config", "2", "--position", "0.4996"}, blendOf(2, 0.5f)},
        PlayedCase{"last model, narrowest peaks, full gain",
                   {"--config", "5", "--position", "2", "--peak-width", "0.01", "--gain", "1"},
                   controls(5, 2.0f, 40, 2999, 0.01, 1.0f)}));

// The files skyhum-render wrote before the engine became a value (built from
// commit d1b55d7), hashed with sha256sum: the engine's rewrite must not move
// a bit of them. They cover the default render, every control, and the
// resampled 16-bit path with two loops.
struct GoldenCase
{
    const char* name;
    std::vector<std::string> arguments;
    const char* sha256;
};

void PrintTo(const GoldenCase& c, std::ostream* os)
{
    *os << c.name;
}

class RenderMatchesEarlierFiles : public ::testing::TestWithParam<GoldenCase>
{
};

TEST_P(RenderMatchesEarlierFiles, ByteForByte)
{
    const GoldenCase& c = GetParam();
    const TempFolder folder;
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back((folder / "loop.wav").string());
    const RunResult run = runRender(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(sha256OfFile(folder / "loop.wav"), c.sha256);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, RenderMatchesEarlierFiles,
    ::testing::Values(
        GoldenCase{"defaults", {}, "444a7ad4eaedd11cd0f73922a5ffc4b4888b54e1c65d89ace63408d58a31b5aa"},
        GoldenCase{"every control",
                   {"--config", "4", "--position", "1.5", "--peak-width", "0.2", "--band", "100:1200", "--gain", "0.8"},
                   "113ff76758acfa7caa758d98d71ca54b9a731e790d37ef0cd777ff3a8989fcd2"},
        GoldenCase{"resampled, 16-bit, two loops",
                   {"--config", "3", "--position", "1.4", "--band", "100:800", "--peak-width", "0.5", "--gain", "0.8",
                    "--rate", "44100", "--format", "pcm16", "--loops", "2"},
                   "8455d2684c00bd2e31c0d4790bc0c04baae007c5b70fe6a3866778c51089004e"}));

// --peaks prints the table the program prints at start-up, and the very
// bytes the tool printed before the engine became a value.
TEST(RenderPeakTable, IsTheProgramsAndTheEarlierToolsTable)
{
    const RunResult peaks = runRender({"--peaks"});
    ASSERT_EQ(peaks.exitCode, 0) << peaks.err;
    EXPECT_EQ(peaks.err, "");
    EXPECT_EQ(peaks.out, programPeakTable());
    EXPECT_EQ(peaks.out, expectedText("peaks_default.txt"));
}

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
