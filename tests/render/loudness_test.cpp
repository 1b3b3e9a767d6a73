// --loudness on sound files: the file as written measures the loudness
// asked for, within 0.5 LU, with its true peak at or under -1 dBFS, at every
// rate and sample format and for a sweep; a loudness the sound cannot reach
// under that peak is refused, and the most it allows is reachable.
#include "render_harness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

using namespace render_test;

namespace
{
constexpr double tolerance = 0.5;    // LU
constexpr double peakCeiling = -1.0; // dBFS

struct LoudnessCase
{
    const char* name;
    std::vector<std::string> options;
    double target;
};

void PrintTo(const LoudnessCase& c, std::ostream* os)
{
    *os << c.name;
}

MeasuredLoudness measuredFile(const std::filesystem::path& file)
{
    const WavContents wav = readWav(file);
    return measuredLoudness({wav.left, wav.right}, wav.rate);
}

class SoundFileLoudness : public ::testing::TestWithParam<LoudnessCase>
{
};
} // namespace

TEST_P(SoundFileLoudness, MeasuresAsAskedUnderTheCeiling)
{
    const LoudnessCase& c = GetParam();
    const TempFolder folder;
    std::ofstream(folder / "cues.txt") << "0 1 0 0.2\n4 5 2 0.9\n";
    std::vector<std::string> arguments;
    for (const std::string& word : c.options)
        arguments.push_back(word == "CUES" ? (folder / "cues.txt").string() : word);
    arguments.insert(arguments.end(), {"--loudness", std::to_string(c.target), (folder / "x.wav").string()});
    const RunResult run = runRender(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");

    const MeasuredLoudness measured = measuredFile(folder / "x.wav");
    EXPECT_NEAR(measured.integrated, c.target, tolerance);
    EXPECT_LE(measured.truePeak, peakCeiling);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SoundFileLoudness,
    ::testing::Values(LoudnessCase{"native rate", {}, -16.0},
                      LoudnessCase{"talk at 48 kHz in 16 bits", {"--rate", "48000", "--format", "pcm16", "--loops", "3",
                                                                 "--config", "4", "--position", "1.5"}, -16.0},
                      LoudnessCase{"quiet at 44.1 kHz", {"--rate", "44100", "--band", "100:1500"}, -30.0},
                      LoudnessCase{"sweep", {"--sweep", "CUES"}, -20.0}));

// Too loud for the ceiling: status 2, one line that names the most the
// sound allows, and no file. Asked for that most, the file's true peak
// sits just under the ceiling.
TEST(SoundFileLoudness, BeyondTheCeilingIsRefusedNamingTheMostAllowed)
{
    const TempFolder folder;
    const RunResult refused = runRender({"--loudness", "-5", (folder / "x.wav").string()});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
    EXPECT_TRUE(folder.entries().empty()) << "left behind: " << folder.entries().front();
    std::smatch most;
    ASSERT_TRUE(std::regex_search(refused.err, most, std::regex("allows at most (-[0-9.]+) LUFS"))) << refused.err;

    const RunResult run = runRender({"--loudness", most[1], (folder / "x.wav").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const MeasuredLoudness measured = measuredFile(folder / "x.wav");
    EXPECT_NEAR(measured.integrated, std::stod(most[1]), tolerance);
    EXPECT_LE(measured.truePeak, peakCeiling);
    EXPECT_GT(measured.truePeak, peakCeiling - 0.2) << "the most allowed is more than the sound allows";
}
