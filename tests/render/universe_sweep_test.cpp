// A sweep of one universe's knobs: each block plays the loop that
// `skyhum-render --universe POINT` writes for the block's parameters, and
// crossfades into it over its first 120 frames from the previous block's
// loop. The reference is built from single-point renders of the executable
// and the sweep's rules, not from the tool's code: block b starts at
// t = b x 1024 / 5996 s; a knob follows the keys that name it, linearly
// between them and held outside them; a knob no key names keeps the
// point's value; the gain is interpolated and kept as a float. The keys'
// lines are read as written (their refusals are with the other cue files'
// in sweep_test.cpp).
#include "render_harness.h"

#include "tools/universe_cues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>

using namespace render_test;

namespace
{
namespace render = skyhum::render;
namespace core = skyhum::core;

constexpr long blockFrames = 1024;
constexpr long fadeFrames = 120;
constexpr double framesPerSecond = 5996.0;

void writeText(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

// Between (time, value) pairs, held before the first and after the last.
double between(const std::vector<std::pair<double, double>>& given, double t)
{
    if (t <= given.front().first)
        return given.front().second;
    for (std::size_t k = 0; k + 1 < given.size(); k++)
        if (t < given[k + 1].first)
        {
            const double share = (t - given[k].first) / (given[k + 1].first - given[k].first);
            return given[k].second + (given[k + 1].second - given[k].second) * share;
        }
    return given.back().second;
}

std::string number(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::vector<float> renderedLoop(const TempFolder& folder, const std::string& universe, float gain)
{
    const RunResult run = runRender({"--universe", universe, "--gain", number(gain), (folder / "point.wav").string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return readWav(folder / "point.wav").left;
}

// The sweep's five blocks, each its point's loop (at its gain) crossfaded
// over its first 120 frames from the previous block's, which every block
// differs from.
void expectBlocksCrossfaded(const WavContents& sweep, const std::vector<std::vector<float>>& loops,
                            const std::vector<float>& gains)
{
    const long blocks = static_cast<long>(loops.size());
    std::size_t mismatches = 0;
    for (long b = 0; b < blocks; b++)
    {
        double fadeSpan = 0.0; // how far the two loops lie apart in the crossfade
        for (long f = b * blockFrames; f < std::min((b + 1) * blockFrames, 4197L); f++)
        {
            const long n = f - b * blockFrames;
            const auto t = static_cast<std::size_t>(f);
            const float now = loops[b][t];
            float expected = now;
            if (b > 0 && n < fadeFrames)
            {
                // The previous loop at this block's gain, as the sweep plays both.
                const double before = loops[b - 1][t] * (static_cast<double>(gains[b]) / gains[b - 1]);
                const double share = static_cast<double>(n) / fadeFrames;
                expected = static_cast<float>((1.0 - share) * before + share * now);
                fadeSpan = std::max(fadeSpan, std::fabs(before - now));
            }
            const bool equal = n < fadeFrames && b > 0 ? std::fabs(sweep.left[t] - expected) <= 1e-6
                                                        : sweep.left[t] == expected;
            if (!equal && mismatches++ < 5)
                ADD_FAILURE() << "frame " << f << " (block " << b << ", n = " << n << "): " << sweep.left[t]
                              << ", expected " << expected;
        }
        if (b > 0)
        {
            EXPECT_GT(fadeSpan, 1e-3) << "block " << b << " changes too little to show the crossfade";
        }
    }
    EXPECT_EQ(mismatches, 0u);
}

// ω_b rises over the sweep across a key that does not name it; h is named
// by the middle key only, so it stands there throughout; n_s is named by no
// key and keeps the point's value; the gain changes at every key. 0.7 s
// are 4197 frames: four whole blocks and one of 101 frames, all of it in
// its crossfade.
TEST(UniverseSweep, EachBlockIsItsPointsLoopCrossfadedFromThePrevious)
{
    const TempFolder folder;
    writeText(folder / "cues.txt", "0    omega_b=0.019 gain=0.6\n"
                                   "0.35 h=0.72        gain=0.7   # h stands here all along\n"
                                   "0.7  omega_b=0.027 gain=0.9\n");
    const RunResult run = runRender({"--universe", "omega_b=0.024 n_s=0.95", "--sweep",
                                     (folder / "cues.txt").string(), (folder / "sweep.wav").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const WavContents sweep = readWav(folder / "sweep.wav");
    ASSERT_EQ(sweep.left.size(), 4197u);
    EXPECT_EQ(sweep.left, sweep.right);

    std::vector<std::vector<float>> loops;
    std::vector<float> gains;
    for (long b = 0; b < 5; b++)
    {
        const double t = static_cast<double>(b * blockFrames) / framesPerSecond;
        const double omegaB = between({{0.0, 0.019}, {0.7, 0.027}}, t);
        gains.push_back(static_cast<float>(between({{0.0, 0.6}, {0.35, 0.7}, {0.7, 0.9}}, t)));
        loops.push_back(renderedLoop(folder, "omega_b=" + number(omegaB) + " h=0.72 n_s=0.95", gains.back()));
        ASSERT_EQ(loops.back().size(), 17988u);
    }
    expectBlocksCrossfaded(sweep, loops, gains);
}

// The textbook box's knobs: Ω_k rises towards 0.2 while Ω_Λ = 0.75, and
// stops where that leaves Ω_m = 0.1 (Ω_k = 0.15), in the last block, as the
// universe view's knob stops there.
TEST(UniverseSweep, ATextbookSweepStopsWhereMatterRunsOut)
{
    const TempFolder folder;
    writeText(folder / "cues.txt", "0   Omega_k=0   gain=0.6\n"
                                   "0.7 Omega_k=0.2 gain=0.9\n");
    const RunResult run = runRender({"--universe", "Omega_Lambda=0.75 f_b=0.2", "--sweep",
                                     (folder / "cues.txt").string(), (folder / "sweep.wav").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const WavContents sweep = readWav(folder / "sweep.wav");
    ASSERT_EQ(sweep.left.size(), 4197u);

    std::vector<std::vector<float>> loops;
    std::vector<float> gains;
    const double matterRunsOut = 1.0 - 0.75 - 0.1;
    for (long b = 0; b < 5; b++)
    {
        const double t = static_cast<double>(b * blockFrames) / framesPerSecond;
        const double omegaK = std::min(between({{0.0, 0.0}, {0.7, 0.2}}, t), matterRunsOut);
        EXPECT_EQ(omegaK == matterRunsOut, b == 4) << "block " << b;
        gains.push_back(static_cast<float>(between({{0.0, 0.6}, {0.7, 0.9}}, t)));
        loops.push_back(renderedLoop(folder, "Omega_Lambda=0.75 f_b=0.2 Omega_k=" + number(omegaK), gains.back()));
        ASSERT_EQ(loops.back().size(), 17988u);
    }
    expectBlocksCrossfaded(sweep, loops, gains);
}

// A universe held over whole loops plays its loop over and over, with no
// crossfade where nothing moved: the same samples as --loops.
TEST(UniverseSweep, HeldOverWholeLoopsEqualsLoops)
{
    const TempFolder folder;
    writeText(folder / "cues.txt", "0 h=0.7 gain=0.8\n6 h=0.7 gain=0.8\n");
    ASSERT_EQ(runRender({"--universe", "omega_b=0.024", "--sweep", (folder / "cues.txt").string(),
                         (folder / "sweep.wav").string()})
                  .exitCode,
              0);
    ASSERT_EQ(runRender({"--universe", "omega_b=0.024 h=0.7", "--gain", "0.8", "--loops", "2",
                         (folder / "loops.wav").string()})
                  .exitCode,
              0);
    const WavContents sweep = readWav(folder / "sweep.wav");
    ASSERT_EQ(sweep.left.size(), 2u * 17988);
    EXPECT_EQ(sweep.left, readWav(folder / "loops.wav").left);
}

// A key as the test writes it: knobs by name.
struct Key
{
    double time;
    std::map<std::string, double> knobs;
    std::optional<double> gain;
};

struct GoodCues
{
    const char* name;
    const char* cues;
    std::vector<Key> keys;
    core::UniverseBox box = core::UniverseBox::lambdaCdm; // the --universe's
};

void PrintTo(const GoodCues& c, std::ostream* os)
{
    *os << c.name;
}

class UniverseCuesRead : public ::testing::TestWithParam<GoodCues>
{
};

TEST_P(UniverseCuesRead, AsWritten)
{
    const GoodCues& c = GetParam();
    const auto keys = render::parseUniverseCues(c.cues, "cues.txt", c.box);
    ASSERT_EQ(keys.size(), c.keys.size());
    for (std::size_t k = 0; k < keys.size(); k++)
    {
        SCOPED_TRACE("key " + std::to_string(k));
        EXPECT_EQ(keys[k].time, c.keys[k].time);
        EXPECT_EQ(keys[k].gain, c.keys[k].gain);
        for (std::size_t knob = 0; knob < core::universeKnobCount; knob++)
        {
            const auto named = c.keys[k].knobs.find(core::universeKnobTable[knob].name);
            EXPECT_EQ(keys[k].knobs[knob],
                      named == c.keys[k].knobs.end() ? std::nullopt : std::optional<double>(named->second))
                << core::universeKnobTable[knob].name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, UniverseCuesRead,
    ::testing::Values(
        GoodCues{"one knob", "0 omega_b=0.019\n10 omega_b=0.027\n",
                 {{0, {{"omega_b", 0.019}}, {}}, {10, {{"omega_b", 0.027}}, {}}}},
        // Each knob in its own unit (A_s in 1e-9), the ends of the box as the
        // refusals quote them, comments, blank lines and any order.
        GoodCues{"several knobs with gains",
                 "# low to high\n"
                 "0  A_s=1.488 tau_reio=0.02 gain=0.5\n"
                 "\n"
                 "2.5  gain=1  N_eff=4.5   A_s=2.711  # the highest\n"
                 "4 omega_cdm=0.17 h=0.55 n_s=1.04 gain=0\n",
                 {{0, {{"A_s", 1.488}, {"tau_reio", 0.02}}, 0.5},
                  {2.5, {{"A_s", 2.711}, {"N_eff", 4.5}}, 1.0},
                  {4, {{"omega_cdm", 0.17}, {"h", 0.55}, {"n_s", 1.04}}, 0.0}}},
        // The other names --universe takes: H0 in km/s/Mpc turns h, N_ur
        // turns N_eff.
        GoodCues{"H0 and N_ur", "0 H0=60 N_ur=3\n1 H0=80 N_ur=4\n",
                 {{0, {{"h", 0.6}, {"N_eff", 3.0}}, {}}, {1, {{"h", 0.8}, {"N_eff", 4.0}}, {}}}},
        // The textbook box's knobs, to the ends of its box (Ω_Λ's lower end
        // is 0: its rounding is taken absolutely).
        GoodCues{"the textbook box's knobs",
                 "0 Omega_Lambda=-1e-12 Omega_k=-0.2 f_b=0.05\n2 Omega_Lambda=0.9 f_b=0.3\n",
                 {{0, {{"Omega_Lambda", -1e-12}, {"Omega_k", -0.2}, {"f_b", 0.05}}, {}},
                  {2, {{"Omega_Lambda", 0.9}, {"f_b", 0.3}}, {}}},
                 core::UniverseBox::textbook}));
} // namespace
