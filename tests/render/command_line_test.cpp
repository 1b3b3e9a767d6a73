// How skyhum-render answers bad input and unwritable outputs, and what it
// puts on standard output.
#include "render_harness.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>

using namespace render_test;

namespace
{
struct BadArguments
{
    // "OUT" stands for a file in a fresh folder, "OGG" for one there with an
    // ending the tool does not write, "PNG" and "MKV" for a picture and a
    // movie there, "INCOMPLETE" for a folder with
    // fourteen of the fifteen spectrum files.
    std::vector<std::string> arguments;
    std::string message;                // part of the one-line error
};

void PrintTo(const BadArguments& c, std::ostream* os)
{
    if (c.arguments.empty())
        *os << "(no arguments)";
    for (size_t i = 0; i < c.arguments.size(); i++)
        *os << (i > 0 ? " " : "") << c.arguments[i];
}

class RenderRejects : public ::testing::TestWithParam<BadArguments>
{
};

TEST_P(RenderRejects, WithStatus2AndNoFile)
{
    const TempFolder folder;
    const TempFolder incomplete;
    std::vector<std::string> arguments;
    for (const std::string& word : GetParam().arguments)
    {
        if (word == "OUT")
            arguments.push_back((folder / "loop.wav").string());
        else if (word == "OGG")
            arguments.push_back((folder / "loop.ogg").string());
        else if (word == "PNG" || word == "MKV")
            arguments.push_back((folder / ("picture." + word)).string());
        else if (word == "INCOMPLETE")
        {
            // A --data folder that lacks one of the fifteen files.
            for (const auto& entry : std::filesystem::directory_iterator(defaultSpectrumFolder()))
                if (entry.path().filename() != "conf4_med.dat")
                    std::filesystem::copy(entry.path(), incomplete.path() / entry.path().filename());
            arguments.push_back(incomplete.path().string());
        }
        else
            arguments.push_back(word);
    }

    const RunResult run = runRender(arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.rfind("skyhum-render: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_TRUE(folder.entries().empty()) << "left behind: " << folder.entries().front();
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, RenderRejects,
    ::testing::Values(
        BadArguments{{"--config", "0", "OUT"}, "--config must be a whole number from 1 to 5 (got '0')"},
        BadArguments{{"OGG"}, "ends in .ogg, which skyhum-render does not write: use .wav, .mp4, .mkv, .png or .svg"},
        BadArguments{{"--gain", "0.3", "OGG"}, "ends in .ogg, which skyhum-render does not write"},
        BadArguments{{"--config", "6", "OUT"}, "--config must be a whole number from 1 to 5"},
        BadArguments{{"--config", "2.5", "OUT"}, "--config must be a whole number from 1 to 5"},
        BadArguments{{"--position", "-0.001", "OUT"}, "--position must be a number from 0 to 2"},
        BadArguments{{"--position", "2.01", "OUT"}, "--position must be a number from 0 to 2"},
        BadArguments{{"--position", "nan", "OUT"}, "--position must be a number from 0 to 2"},
        BadArguments{{"--band", "39:2999", "OUT"}, "--band must be LO:HI, whole numbers with 40 <= LO <= HI <= 2999"},
        BadArguments{{"--band", "40:3000", "OUT"}, "--band must be LO:HI"},
        BadArguments{{"--band", "800:100", "OUT"}, "--band must be LO:HI"},
        BadArguments{{"--band", "100-800", "OUT"}, "--band must be LO:HI"},
        BadArguments{{"--peak-width", "0.009", "OUT"}, "--peak-width must be a number from 0.01 to 1"},
        BadArguments{{"--peak-width", "1.1", "OUT"}, "--peak-width must be a number from 0.01 to 1"},
        BadArguments{{"--gain", "1.5", "OUT"}, "--gain must be a number from 0 to 1"},
        BadArguments{{"--gain", "0.5dB", "OUT"}, "--gain must be a number from 0 to 1"},
        BadArguments{{"--loops", "0", "OUT"}, "--loops must be a whole number from 1 to 1000"},
        BadArguments{{"--rate", "22050", "OUT"}, "--rate must be 5996, 44100 or 48000"},
        BadArguments{{"--format", "pcm24", "OUT"}, "--format must be float or pcm16"},
        BadArguments{{"--size", "1921x1080", "PNG"}, "--size must be WIDTHxHEIGHT in pixels, both even, from 320x180 to 3840x2160 (got '1921x1080')"},
        BadArguments{{"--size", "1920x1081", "MKV"}, "--size must be WIDTHxHEIGHT"},
        BadArguments{{"--size", "318x180", "PNG"}, "--size must be WIDTHxHEIGHT"},
        BadArguments{{"--size", "3842x2160", "PNG"}, "--size must be WIDTHxHEIGHT"},
        BadArguments{{"--size", "1920x2162", "PNG"}, "--size must be WIDTHxHEIGHT"},
        BadArguments{{"--size", "1920", "PNG"}, "--size must be WIDTHxHEIGHT"},
        BadArguments{{"--size", "1920x1080x2", "PNG"}, "--size must be WIDTHxHEIGHT"},
        BadArguments{{"--size", "1920X1080", "PNG"}, "--size must be WIDTHxHEIGHT"},
        BadArguments{{"--size", "1920x1080", "OUT"}, "--size is the size of a movie's frames or a picture"},
        BadArguments{{"--loudness", "-61", "OUT"}, "--loudness must be a loudness in LUFS from -60 to -5 (got '-61')"},
        BadArguments{{"--loudness", "-4", "MKV"}, "--loudness must be a loudness in LUFS from -60 to -5"},
        BadArguments{{"--loudness", "-16LUFS", "OUT"}, "--loudness must be a loudness in LUFS"},
        BadArguments{{"--loudness", "-16", "--gain", "0.5", "OUT"}, "--gain cannot go with --loudness"},
        BadArguments{{"--loudness", "-16", "PNG"}, "--loudness makes no difference to a picture"},
        BadArguments{{"--loudness", "-16", "--band", "40:41", "OUT"}, "the sound is silent"},
        BadArguments{{"--data", "/nonexistent-skyhum-folder", "OUT"}, "--data must be a folder holding conf1_min.dat .. conf5_max.dat"},
        BadArguments{{"--data", "INCOMPLETE", "OUT"}, "conf4_med.dat"},
        BadArguments{{"OUT", "--config"}, "--config needs a value: it must be a whole number from 1 to 5"},
        BadArguments{{"--colour", "red", "OUT"}, "unknown or ambiguous option '--colour'"},
        BadArguments{{}, "no output file given"},
        BadArguments{{"OUT", "OUT"}, "one output file expected"},
        BadArguments{{"--peaks", "OUT"}, "--peaks prints the peak table and writes no file"},
        BadArguments{{"--peaks", "--gain", "1"}, "--peaks prints the peak table only"},
        BadArguments{{"--list", "OUT"}, "--list lists the data set and writes no file"},
        BadArguments{{"--list", "--config", "2"}, "--list lists the data set only"},
        BadArguments{{"--list-sets", "OUT"}, "--list-sets lists the shipped sets and writes no file"},
        BadArguments{{"--list-sets", "--data", "sky"}, "--list-sets lists the shipped sets only"}));

// An output that cannot be written: status 1, and nothing is left, neither
// the target nor the temporary file beside it.
TEST(RenderOutput, UnwritableTargetsFailWithStatus1AndLeaveNothing)
{
    const TempFolder folder;

    const RunResult noFolder = runRender({(folder / "missing" / "loop.wav").string()});
    EXPECT_EQ(noFolder.exitCode, 1);
    EXPECT_NE(noFolder.err.find("missing/loop.wav"), std::string::npos) << noFolder.err;
    EXPECT_TRUE(folder.entries().empty());

    std::filesystem::create_directory(folder / "taken");
    const RunResult isFolder = runRender({(folder / "taken").string()});
    EXPECT_EQ(isFolder.exitCode, 1);
    EXPECT_NE(isFolder.err.find("taken"), std::string::npos) << isFolder.err;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"taken"});
    EXPECT_TRUE(std::filesystem::is_empty(folder / "taken"));

    // The superuser may write into read-only folders.
    if (geteuid() != 0)
    {
        std::filesystem::create_directory(folder / "readonly");
        std::filesystem::permissions(folder / "readonly", std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::owner_exec);
        const RunResult readOnly = runRender({(folder / "readonly" / "loop.wav").string()});
        EXPECT_EQ(readOnly.exitCode, 1);
        EXPECT_TRUE(std::filesystem::is_empty(folder / "readonly"));
    }
}

// A render replaces an existing file as a whole and leaves only the target.
TEST(RenderOutput, ReplacesAnExistingFileAndLeavesNoTemporary)
{
    const TempFolder folder;
    {
        std::ofstream old(folder / "loop.wav");
        old << "not a sound file";
    }
    const RunResult run = runRender({(folder / "loop.wav").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"loop.wav"});
    EXPECT_EQ(readWav(folder / "loop.wav").left.size(), 17988u);
}

// Rendering prints nothing (the peak table the analysis writes is kept off
// standard output, so scripts can pipe it); --peaks prints only the table.
TEST(RenderOutput, StandardOutputHoldsOnlyWhatWasAskedFor)
{
    const TempFolder folder;
    const RunResult render = runRender({(folder / "loop.wav").string()});
    ASSERT_EQ(render.exitCode, 0);
    EXPECT_EQ(render.out, "");
    EXPECT_EQ(render.err, "");

    const RunResult peaks = runRender({"--peaks"});
    ASSERT_EQ(peaks.exitCode, 0) << peaks.err;
    EXPECT_EQ(peaks.out.rfind("file 0 peak number 0 is ", 0), 0u) << peaks.out;
    EXPECT_NE(peaks.out.find("file 14 peak number 0 is "), std::string::npos);
}

// A band that keeps no bin of any peak leaves every loop silent: the file
// holds zeros (not the non-numbers a division by a zero maximum would give)
// and a warning says why.
TEST(RenderOutput, SilentBandGivesSilenceAndAWarning)
{
    const TempFolder folder;
    const RunResult run = runRender({"--band", "40:41", (folder / "loop.wav").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("warning: the loop is silent"), std::string::npos) << run.err;
    const WavContents wav = readWav(folder / "loop.wav");
    ASSERT_EQ(wav.left.size(), 17988u);
    EXPECT_TRUE(std::all_of(wav.left.begin(), wav.left.end(), [](float s) { return s == 0.0f; }));
}
} // namespace
