// A sweep is what the program plays while its sliders follow the cues,
// moved once per audio buffer of 1024 frames. The reference here is built
// from the engine's blend and the rules of a sweep, not from the tool's
// code: block b starts at b x 1024 / 5996 s, takes the configuration of
// the last key at or before then, the position interpolated and rounded to
// the slider's 0.001, the gain interpolated and kept as a float, and reads
// the blend from the play position on.
#include "render_harness.h"

#include "audio/buffer_frames.h"
#include "core/engine_catch_up.h"
#include "core/startup.h"
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using namespace render_test;

namespace
{
constexpr long blockFrames = 1024;
static_assert(blockFrames == skyhum::audio::framesPerBuffer, "a sweep moves the controls once per audio buffer");

struct Key
{
    double time;
    int configuration;
    double position;
    double gain;
};

std::vector<float> referenceSweep(const std::vector<Key>& keys)
{
    namespace engine = skyhum::engine;
    engine::PlayedLoop played;
    engine::Engine blender = skyhum::core::startEngine(skyhum::core::readSetToPlay({}), played, nullptr);
    skyhum::core::applyControls(blender, {keys[0].configuration, 0.0f}, played);

    const long frames = std::lround(keys.back().time * engine::sampleRate);
    std::vector<float> samples;
    int playPosition = 0;
    for (long start = 0; start < frames; start += blockFrames)
    {
        const double t = static_cast<double>(start) / engine::sampleRate;
        size_t k = 0;
        while (k + 1 < keys.size() && keys[k + 1].time <= t)
            k++;
        const Key& a = keys[k];
        const Key& b = keys[std::min(k + 1, keys.size() - 1)];
        const double share = k + 1 < keys.size() ? (t - a.time) / (b.time - a.time) : 0.0;
        const double position = a.position + (b.position - a.position) * share;
        const auto snapped = static_cast<float>(0.001 * std::floor(position / 0.001 + 0.5));
        const auto gain = static_cast<float>(a.gain + (b.gain - a.gain) * share);
        blender.blend(a.configuration, snapped, played);
        for (long f = start; f < std::min(start + blockFrames, frames); f++)
        {
            samples.push_back(engine::playedSample(played.samples[static_cast<size_t>(playPosition)].load(), gain));
            playPosition = (playPosition + 1) % engine::loopLength;
        }
    }
    return samples;
}

void writeText(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

struct SweepCase
{
    const char* name;
    const char* cues;
    std::vector<std::string> options;
    std::vector<Key> keys; // as the reference reads the cues
};

void PrintTo(const SweepCase& c, std::ostream* os)
{
    *os << c.name;
}

class SweepMatchesReference : public ::testing::TestWithParam<SweepCase>
{
};

TEST_P(SweepMatchesReference, SampleForSample)
{
    const SweepCase& c = GetParam();
    const TempFolder folder;
    writeText(folder / "cues.txt", c.cues);
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"--sweep", (folder / "cues.txt").string(), (folder / "sweep.wav").string()});
    const RunResult run = runRender(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");

    const WavContents wav = readWav(folder / "sweep.wav");
    EXPECT_EQ(wav.rate, 5996);
    const std::vector<float> expected = referenceSweep(c.keys);
    ASSERT_EQ(wav.left.size(), expected.size());
    size_t mismatches = 0;
    for (size_t t = 0; t < expected.size(); t++)
        if ((wav.left[t] != expected[t] || wav.right[t] != expected[t]) && mismatches++ < 5)
            ADD_FAILURE() << "sample " << t << " (block " << t / blockFrames << "): " << wav.left[t] << ", expected "
                          << expected[t];
    EXPECT_EQ(mismatches, 0u);

    // The blend must move: the first and the last blocks' loudness differ.
    double first = 0.0, last = 0.0;
    for (long f = 0; f < blockFrames; f++)
    {
        first += std::fabs(expected[static_cast<size_t>(f)]);
        last += std::fabs(expected[expected.size() - 1 - static_cast<size_t>(f)]);
    }
    EXPECT_GT(std::fabs(first - last), 0.05 * first);
}

INSTANTIATE_TEST_SUITE_P(
    Cues, SweepMatchesReference,
    ::testing::Values(
        // Positions and gains change together; 3 s give 17 whole blocks and
        // a short one, and blocks fall between keys.
        SweepCase{"across positions",
                  "# configuration 2 from min to max and half-way back\n"
                  "0    2 0   0.2\n"
                  "1.5  2 2   0.9   # loudest at max\n"
                  "\n"
                  "3    2 0.5 0.6\n",
                  {},
                  {{0, 2, 0, 0.2}, {1.5, 2, 2, 0.9}, {3, 2, 0.5, 0.6}}},
        // No gains: --gain holds; the configuration jumps at each key, while
        // the position glides; the length is rounded to whole frames.
        SweepCase{"across configurations",
                  "0 1 1\n0.8 3 1\n1.6 5 0.25\n2.2 2 2\n",
                  {"--gain", "0.7"},
                  {{0, 1, 1, 0.7}, {0.8, 3, 1, 0.7}, {1.6, 5, 0.25, 0.7}, {2.2, 2, 2, 0.7}}}));

// Keys that hold one setting over whole loops play the loop over and over:
// the same samples as --loops.
TEST(Sweep, HeldOverWholeLoopsEqualsLoops)
{
    const TempFolder folder;
    writeText(folder / "cues.txt", "0 4 1.5 0.8\n6 4 1.5 0.8\n");
    ASSERT_EQ(runRender({"--sweep", (folder / "cues.txt").string(), (folder / "sweep.wav").string()}).exitCode, 0);
    ASSERT_EQ(runRender({"--config", "4", "--position", "1.5", "--gain", "0.8", "--loops", "2",
                         (folder / "loops.wav").string()})
                  .exitCode,
              0);
    const WavContents sweep = readWav(folder / "sweep.wav");
    const WavContents loops = readWav(folder / "loops.wav");
    ASSERT_EQ(sweep.left.size(), 2u * 17988);
    EXPECT_EQ(sweep.left, loops.left);
    EXPECT_EQ(sweep.right, loops.right);
}

struct BadCues
{
    const char* name;
    const char* universe; // a --universe that is one point, whose knobs the cues move; empty: none
    const char* cues;
    const char* message; // after "cues.txt:", the line's start or whole
};

void PrintTo(const BadCues& c, std::ostream* os)
{
    *os << c.name;
}

class SweepRefusesCues : public ::testing::TestWithParam<BadCues>
{
};

// A bad cue file is refused with one line naming the line and status 2, and
// nothing is written.
TEST_P(SweepRefusesCues, NamesTheLineAndWritesNothing)
{
    const BadCues& c = GetParam();
    const TempFolder folder;
    const std::string cues = (folder / "cues.txt").string();
    writeText(cues, c.cues);
    std::vector<std::string> arguments{"--sweep", cues, (folder / "out.wav").string()};
    if (*c.universe != '\0')
        arguments.insert(arguments.begin(), {"--universe", c.universe});
    const RunResult run = runRender(arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err.rfind("skyhum-render: " + cues + ":" + c.message, 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"cues.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SweepRefusesCues,
    ::testing::Values(
        BadCues{"configuration out of range", "", "0 1 0\n1 9 0\n", "2: the configuration must be"},
        BadCues{"position out of range", "", "0 1 0\n1 1 2.5\n", "2: the position must be"},
        BadCues{"gain out of range", "", "0 1 0 0.5\n1 1 0 1.5\n", "2: the gain must be"},
        BadCues{"time not a number", "", "0 1 0\nsoon 1 0\n", "2: the time must be"},
        BadCues{"time that does not rise", "", "0 1 0\n2 1 1\n# back\n2 1 2\n", "4: the times must rise"},
        BadCues{"first key not at 0", "", "# late\n0.5 1 0\n1 1 1\n", "2: the first key must be at time 0"},
        BadCues{"too few fields", "", "0 1 0\n1 1\n", "2: a key is 'time configuration position [gain]'"},
        BadCues{"too many fields", "", "0 1 0 0.5 9\n1 1 0 0.5\n", "1: a key is"},
        BadCues{"gains on some keys only", "", "0 1 0 0.5\n1 1 1\n", "2: this key gives no gain"},
        BadCues{"one key", "", "0 1 0\n", " a sweep needs at least two keys"},
        // With a --universe that is one point the keys name its knobs; each
        // line in full.
        BadCues{"configuration and position with a point", "h=0.7", "0 1 0.5\n1 2 0.5\n",
                "1: a key of a --universe that is one point is 'time NAME=VALUE ... [gain=G]': a point has no "
                "configuration or position (got '1')\n"},
        BadCues{"unknown knob", "h=0.7", "0 h=0.7\n1 omega=0.02\n",
                "2: unknown parameter 'omega'; a key names omega_b omega_cdm h n_s A_s tau_reio N_eff H0 N_ur, or "
                "gain\n"},
        // OSC's braces are not for keys either.
        BadCues{"a name with braces", "h=0.7", "0 h=0.7\n1 ln10^{10}A_s=3\n",
                "2: unknown parameter 'ln10^{10}A_s'; a key names omega_b omega_cdm h n_s A_s tau_reio N_eff H0 N_ur, "
                "or gain\n"},
        BadCues{"H0 outside the box", "h=0.7", "0 H0=70\n1 H0=90\n",
                "2: H0 = 90 is outside the emulator's box: 55 to 85, and a sweep may not leave it\n"},
        BadCues{"knob outside the box", "h=0.7", "0 omega_b=0.02\n1 omega_b=0.04\n",
                "2: omega_b = 0.04 is outside the emulator's box: 0.015 to 0.03, and a sweep may not leave it\n"},
        BadCues{"a sweep crossing the box's edge", "h=0.7", "0 A_s=2.0\n5 A_s=2.5\n10 A_s=3\n",
                "3: A_s = 3 is outside the emulator's box: 1.488 to 2.711, and a sweep may not leave it\n"},
        BadCues{"knob gains on some keys only", "h=0.7", "0 h=0.7 gain=0.5\n1 h=0.8\n",
                "2: this key gives no gain and the first does: give every key a gain or none\n"},
        BadCues{"a knob twice in one key", "h=0.7", "0 h=0.7 h=0.8\n1 h=0.7\n", "1: h is given twice in one key\n"},
        BadCues{"knob not a number", "h=0.7", "0 h=0.7\n1 h=fast\n", "2: h must be a number (got 'fast')\n"},
        BadCues{"a time alone", "h=0.7", "0 h=0.7\n1\n",
                "2: a key is 'time NAME=VALUE ... [gain=G]' (got 1 field)\n"},
        // A textbook universe's keys name its three knobs, in its box.
        BadCues{"a textbook knob for a ΛCDM universe", "h=0.7", "0 h=0.7\n1 Omega_k=0.1\n",
                "2: Omega_k turns a universe of the textbook box; the --universe is of the ΛCDM box\n"},
        BadCues{"a ΛCDM knob for a textbook universe", "Omega_k=0.1", "0 Omega_k=0\n1 h=0.7\n",
                "2: h turns a universe of the ΛCDM box; the --universe is of the textbook box\n"},
        BadCues{"unknown knob of a textbook universe", "Omega_k=0.1", "0 Omega_k=0\n1 Omega_m=0.3\n",
                "2: unknown parameter 'Omega_m'; a key names Omega_Lambda Omega_k f_b, or gain\n"},
        BadCues{"a textbook knob outside its box", "Omega_k=0.1", "0 Omega_k=0\n1 Omega_k=-0.3\n",
                "2: Omega_k = -0.3 is outside the textbook box: -0.2 to 0.2, and a sweep may not leave it\n"}));

TEST(Sweep, RefusesOptionsTheCuesSet)
{
    const TempFolder folder;
    writeText(folder / "cues.txt", "0 1 0\n1 2 0\n");
    for (const std::string option : {"--config", "--position", "--loops"})
    {
        const RunResult run =
            runRender({"--sweep", (folder / "cues.txt").string(), option, "1", (folder / "out.wav").string()});
        EXPECT_EQ(run.exitCode, 2) << option;
        EXPECT_NE(run.err.find(option + " cannot go with --sweep"), std::string::npos) << run.err;
    }
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"cues.txt"});
}
} // namespace
