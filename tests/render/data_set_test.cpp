// skyhum-render with a data set: the shipped set given with --data renders
// as the default does, real CLASS and CAMB outputs list, render and label
// their peaks, and a set that cannot be played gives status 2 and one line.
#include "render_harness.h"
#include "text_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace
{
using namespace render_test;
using test_text::linesOf;

const char* const slots[15] = {"conf1_min", "conf1_med", "conf1_max", "conf2_min", "conf2_med",
                               "conf2_max", "conf3_min", "conf3_med", "conf3_max", "conf4_min",
                               "conf4_med", "conf4_max", "conf5_min", "conf5_med", "conf5_max"};

std::string fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

// The shipped set read as a user's set, through the strict readers, gives
// the very files and the very peak table of the default set.
TEST(RenderDataSet, TheShippedSetGivenWithDataRendersAsTheDefault)
{
    const TempFolder copy;
    for (const auto& entry : std::filesystem::directory_iterator(defaultSpectrumFolder()))
        std::filesystem::copy_file(entry.path(), copy / entry.path().filename().string());
    const TempFolder output;

    for (const std::vector<std::string>& settings :
         {std::vector<std::string>{}, {"--config", "4", "--position", "1.5", "--peak-width", "0.3"}})
    {
        auto withDefault = settings;
        withDefault.push_back((output / "default.wav").string());
        auto withData = settings;
        withData.insert(withData.end(), {"--data", copy.path().string(), (output / "data.wav").string()});
        ASSERT_EQ(runRender(withDefault).exitCode, 0);
        const RunResult run = runRender(withData);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(fileBytes(output / "data.wav"), fileBytes(output / "default.wav"));
    }

    const RunResult plain = runRender({"--peaks"});
    const RunResult labelled = runRender({"--peaks", "--data", copy.path().string()});
    ASSERT_EQ(labelled.exitCode, 0) << labelled.err;
    std::string table;
    for (const auto& line : linesOf(labelled.out))
        if (line.rfind("set: ", 0) != 0 && line.rfind("model ", 0) != 0)
            table += line + "\n";
    EXPECT_EQ(table, plain.out);
}

// A set of real CLASS and CAMB outputs, four files taken in turn, with a
// manifest that names it and labels its models.
void writeFourWaysSet(const TempFolder& set)
{
    const char* const sources[] = {"class/lcdm_00_cl_lensed.dat", "class/lcdm_cambfmt_00_cl_lensed.dat",
                                   "camb/lcdm_lensedCls.dat", "camb/lcdm_scalCls.dat"};
    for (int m = 0; m < 15; m++)
        std::filesystem::copy_file(std::filesystem::path(SKYHUM_BOLTZMANN_DIR) / sources[m % 4],
                                   set / (std::string(slots[m]) + ".dat"));
    writeText(set / "skyhum-data.json", R"({"name": "LCDM four ways",
      "configurations": ["w = -1.0", "w = -0.9", "w = -0.8", "w = -0.7", "w = -0.6"],
      "variants": ["N_eff = 2", "N_eff = 3", "N_eff = 4"]})");
}

// `text` with every `folder` in it written as @SET@, as the stored listings
// have it.
std::string withFolderMarked(std::string text, const std::filesystem::path& folder)
{
    const std::string name = folder.string();
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at))
        text.replace(at, name.size(), "@SET@");
    return text;
}

TEST(RenderDataSet, RealOutputsListRenderAndLabelTheirPeaks)
{
    const TempFolder set;
    writeFourWaysSet(set);

    const RunResult list = runRender({"--list", "--data", set.path().string()});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    const auto lines = linesOf(list.out);
    ASSERT_EQ(lines.size(), 17u) << list.out;
    EXPECT_EQ(lines[0].rfind("set: LCDM four ways (", 0), 0u) << lines[0];
    const char* const expected[4][3] = {
        {"class", "2..3000", "dimensionless"}, {"class", "2..3000", "uK2"}, {"camb", "2..2850", "uK2"}, {"camb", "2..3000", "uK2"}};
    for (int m = 0; m < 15; m++)
    {
        const std::string& line = lines[static_cast<size_t>(m) + 2];
        EXPECT_EQ(line.rfind(slots[m], 0), 0u) << line;
        for (const char* field : expected[m % 4])
            EXPECT_NE(line.find(std::string(" ") + field + " "), std::string::npos) << field << " in " << line;
    }
    EXPECT_NE(lines[12].find("w = -0.7 · N_eff = 3"), std::string::npos) << lines[12];

    const RunResult peaks = runRender({"--peaks", "--data", set.path().string()});
    ASSERT_EQ(peaks.exitCode, 0) << peaks.err;
    EXPECT_EQ(peaks.out.rfind("set: LCDM four ways\nmodel 0, conf1_min: w = -1.0 · N_eff = 2\nfile 0 peak number 0 is ", 0), 0u)
        << peaks.out;
    EXPECT_NE(peaks.out.find("\nmodel 13, conf5_med: w = -0.6 · N_eff = 3\nfile 13 peak number 0 is "), std::string::npos)
        << peaks.out;

    const TempFolder output;
    const RunResult render = runRender({"--data", set.path().string(), "--config", "2", (output / "x.wav").string()});
    ASSERT_EQ(render.exitCode, 0) << render.err;
    const WavContents wav = readWav(output / "x.wav");
    ASSERT_EQ(wav.left.size(), 17988u);
    const float loudest = *std::max_element(wav.left.begin(), wav.left.end());
    EXPECT_GT(loudest, 0.1f);
}

// What the tool printed and wrote before the engine became a value (built
// from commit d1b55d7), byte for byte: a user's set's labelled peak table,
// its listing and a render of it (hashed with sha256sum), and the default
// set's listing. The user's set comes through other readers and another
// path into the engine than the default set does.
TEST(RenderDataSet, OutputIsWhatTheToolGaveBeforeTheEngineBecameAValue)
{
    const TempFolder set;
    writeFourWaysSet(set);

    const RunResult peaks = runRender({"--peaks", "--data", set.path().string()});
    ASSERT_EQ(peaks.exitCode, 0) << peaks.err;
    EXPECT_EQ(peaks.err, "");
    EXPECT_EQ(peaks.out, expectedText("peaks_lcdm.txt"));

    const RunResult list = runRender({"--list", "--data", set.path().string()});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(withFolderMarked(list.out, set.path()), expectedText("list_lcdm.txt"));

    const RunResult shipped = runRender({"--list"});
    ASSERT_EQ(shipped.exitCode, 0) << shipped.err;
    EXPECT_EQ(withFolderMarked(shipped.out, std::filesystem::canonical(defaultSpectrumFolder())),
              expectedText("list_default.txt"));

    const TempFolder output;
    const RunResult render = runRender({"--data", set.path().string(), "--config", "2", (output / "x.wav").string()});
    ASSERT_EQ(render.exitCode, 0) << render.err;
    EXPECT_EQ(sha256OfFile(output / "x.wav"), "03e10217b012a1886e137ba5292397cfc801453058bf5e1907348f18f9855336");
}

struct BadSet
{
    const char* what;
    std::string file;    // in the set folder
    std::string text;    // its content; "<missing>" removes it
    std::string message; // after "skyhum-render: FOLDER/"
    std::vector<std::string> command{"OUT"};
};

void PrintTo(const BadSet& c, std::ostream* os)
{
    *os << c.what;
}

class RenderRefusesSet : public ::testing::TestWithParam<BadSet>
{
};

TEST_P(RenderRefusesSet, WithStatus2AndOneLineNamingFileAndLine)
{
    const BadSet& c = GetParam();
    const TempFolder set;
    for (int m = 0; m < 15; m++)
        writeSpectrumFile(set / (std::string(slots[m]) + ".dat"), std::vector<double>(3000, 10.0 + m));
    if (c.text == "<missing>")
        std::filesystem::remove(set / c.file);
    else
        writeText(set / c.file, c.text);

    const TempFolder output;
    std::vector<std::string> arguments{"--data", set.path().string()};
    for (const auto& argument : c.command)
        arguments.push_back(argument == "OUT" ? (output / "x.wav").string() : argument);
    const RunResult run = runRender(arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "skyhum-render: " + (set / c.message).string() + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(output.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Sets, RenderRefusesSet,
    ::testing::Values(
        BadSet{"nan", "conf2_med.dat", "# l TT\n2 1.5\n3 nan\n", "conf2_med.dat:3: TT value 'nan' is not a finite number"},
        BadSet{"value too large to sound", "conf5_max.dat",
               "      0 0.0000000E+00  0.0000000E+00  0.0000000E+00\n"
               "      1 0.0000000E+00  0.0000000E+00  0.0000000E+00\n"
               "      2 1.000000E+307  0.0000000E+00  0.0000000E+00\n",
               "conf5_max.dat:3: TT value 1e+307 is too large to sound (at most 1e20 μK²)"},
        BadSet{"missing file", "conf1_min.dat", "<missing>", "conf1_min.dat: cannot read it: no such file"},
        BadSet{"bad set, --list", "conf3_min.dat", "", "conf3_min.dat: the file is empty", {"--list"}},
        BadSet{"bad set, --peaks", "skyhum-data.json", "{\"files\": []}",
               "skyhum-data.json:1: \"files\" must be an object from slot names (conf1_min .. conf5_max) to files",
               {"--peaks"}}));
} // namespace
