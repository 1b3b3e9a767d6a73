// The shipped sky set by name, and what skyhum-render says about users'
// data: its listing and peak table as stored, the measured sky sounding
// above 500 Hz, the unit warning, the size limit and escaped labels, each
// under the tool's own name.
#include "render_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace render_test;

std::string withFolderMarked(std::string text, const std::filesystem::path& folder)
{
    const std::string name = folder.string();
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at))
        text.replace(at, name.size(), "@SET@");
    return text;
}

void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

// A set of fifteen small plain tables, slot m holding `value` + m.
void writeTables(const TempFolder& set, double value)
{
    for (int m = 0; m < 15; m++)
    {
        const std::string slot = "conf" + std::to_string(m / 3 + 1) + "_" + (m % 3 == 0 ? "min" : m % 3 == 1 ? "med" : "max");
        writeText(set / (slot + ".dat"), "2 " + std::to_string(value + m) + "\n3 " + std::to_string(value / 2) + "\n");
    }
}

// The listing and the peak table of `--data sky`, as stored: the measured
// slots marked, their peaks those of the acoustic peaks.
TEST(SkySet, ListsAndPrintsItsPeaksAsStored)
{
    const RunResult list = runRender({"--list", "--data", "sky"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(list.err, "");
    const auto skyFolder = std::filesystem::canonical(defaultSpectrumFolder().parent_path() / "sky");
    EXPECT_EQ(withFolderMarked(list.out, skyFolder), expectedText("list_sky.txt"));

    const RunResult peaks = runRender({"--peaks", "--data", "sky"});
    ASSERT_EQ(peaks.exitCode, 0) << peaks.err;
    EXPECT_EQ(peaks.err, "");
    EXPECT_EQ(peaks.out, expectedText("peaks_sky.txt"));
    // The sky slots are named for what they hold; the configuration's Ω_Λ
    // belongs to the model slot alone.
    EXPECT_NE(peaks.out.find("model 9, conf4_min: Ω_Λ = 0.7 · model, Ω_b/Ω_m = 0.16\n"), std::string::npos);
    EXPECT_NE(peaks.out.find("model 10, conf4_med (measured): the measured sky (Planck 2018)\n"
                             "file 10 peak number 0 is 222, bw = "),
              std::string::npos);
    EXPECT_NE(peaks.out.find("model 11, conf4_max: best fit to it\n"), std::string::npos);
}

// Each line of --list-sets names a set that --data takes by that name, and
// gives the title that set's own listing opens with; the default set first.
TEST(SkySet, ListSetsNamesWhatDataTakesWithItsTitle)
{
    const RunResult sets = runRender({"--list-sets"});
    ASSERT_EQ(sets.exitCode, 0) << sets.err;
    EXPECT_EQ(sets.err, "");
    std::istringstream lines(sets.out);
    std::vector<std::string> names;
    for (std::string line; std::getline(lines, line);)
    {
        const std::string name = line.substr(0, line.find(' '));
        const std::size_t title = line.find_first_not_of(' ', name.size());
        ASSERT_NE(title, std::string::npos) << line;
        names.push_back(name);
        const RunResult list = runRender({"--list", "--data", name});
        ASSERT_EQ(list.exitCode, 0) << name << ": " << list.err;
        EXPECT_EQ(list.out.rfind("set: " + line.substr(title) + " (", 0), 0u) << list.out;
    }
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "default");
    EXPECT_NE(std::find(names.begin(), names.end(), "sky"), names.end());
}

// The measured sky sounds its higher peaks: a good share of the loop's
// energy lies above 500 Hz, as it does for the best fit.
TEST(SkySet, TheMeasuredSkySoundsAbove500Hz)
{
    const TempFolder output;
    for (const char* position : {"1", "2"})
    {
        const RunResult run = runRender({"--data", "sky", "--config", "4", "--position", position, (output / "sky.wav").string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const WavContents wav = readWav(output / "sky.wav");
        const auto spectrum = spectrumOf(wav.left);
        double total = 0.0;
        double above = 0.0;
        for (size_t k = 0; k < spectrum.size(); k++)
        {
            const double energy = std::norm(spectrum[k]);
            total += energy;
            if (k > 3 * 500) // bins of a 3 s loop are 1/3 Hz apart
                above += energy;
        }
        ASSERT_GT(total, 0.0);
        EXPECT_GT(above / total, 0.2) << "position " << position;
    }
}

// What the tool says of users' data, each under its own name: an unknown
// set name, a file over 64 MiB, a unit mix-up, and labels that would act on
// the terminal.
TEST(UsersData, UnknownNameAndOversizedFileAreOneLineWithStatus2)
{
    const RunResult unknown = runRender({"--peaks", "--data", "skyy"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.err, "skyhum-render: --data must be a folder holding conf1_min.dat .. conf5_max.dat or the name "
                           "of a shipped set (default, sky); 'skyy' is neither\n");
    EXPECT_EQ(unknown.out, "");

    const TempFolder set;
    writeTables(set, 1000.0);
    std::filesystem::resize_file(set / "conf2_min.dat", (size_t{64} << 20) + 1);
    const RunResult huge = runRender({"--list", "--data", set.path().string()});
    EXPECT_EQ(huge.exitCode, 2);
    EXPECT_EQ(huge.err, "skyhum-render: " + (set / "conf2_min.dat").string() +
                            ": larger than 64 MiB, which no spectrum up to l = 2998 needs; the file is not read\n");
    EXPECT_EQ(huge.out, "");
}

TEST(UsersData, UnitMixUpWarnsAndLabelsAreEscaped)
{
    const TempFolder set;
    writeTables(set, 1000.0);
    writeText(set / "skyhum-data.json", R"({"name": "grid\u001b[2J",
      "configurations": ["w = -1\nfile 0 peak number 0 is 1, bw = 1", "b", "c", "d", "e"],
      "files": {"conf3_max": {"file": "conf3_max.dat", "unit": "K2"}}})");
    const TempFolder output;
    const RunResult render = runRender({"--data", set.path().string(), (output / "x.wav").string()});
    EXPECT_EQ(render.exitCode, 0);
    // (These tables have no peaks, so the loop is also said to be silent.)
    EXPECT_EQ(render.err.rfind("skyhum-render: warning: conf3_max is 1e12 times louder than the others: a unit mix-up?\n", 0), 0u)
        << render.err;

    const RunResult peaks = runRender({"--peaks", "--data", set.path().string()});
    ASSERT_EQ(peaks.exitCode, 0) << peaks.err;
    EXPECT_EQ(peaks.out.rfind("set: grid\\x1b[2J\nmodel 0, conf1_min: w = -1\\x0afile 0 peak number 0 is 1, bw = 1\n\n\nmodel 1, ", 0), 0u)
        << peaks.out;
    EXPECT_EQ(peaks.out.find('\x1b'), std::string::npos);
}
} // namespace
