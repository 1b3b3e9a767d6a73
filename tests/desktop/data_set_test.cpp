// Skyhum with a data set of the user's: the window names the set and the
// program plays its models; a set that cannot be played is refused before
// any window opens.
#include "skyhum_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace
{
const char* const slots[15] = {"conf1_min", "conf1_med", "conf1_max", "conf2_min", "conf2_med",
                               "conf2_max", "conf3_min", "conf3_med", "conf3_max", "conf4_min",
                               "conf4_med", "conf4_max", "conf5_min", "conf5_med", "conf5_max"};

void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// Fifteen plain tables, each with three peaks that move with the model, and
// a manifest with a name and labels.
void writePeakedSet(const std::filesystem::path& folder)
{
    for (int m = 0; m < 15; m++)
    {
        std::ostringstream table;
        table << "# l  D_l^TT [uK^2]\n";
        for (int l = 2; l <= 2500; l++)
        {
            double value = 0.0;
            for (const double centre : {220.0, 540.0, 810.0})
            {
                const double d = l - centre - 7.0 * m;
                value += 5000.0 * std::exp(-d * d / (2.0 * 70.0 * 70.0));
            }
            table << l << ' ' << value + 1.0 << '\n';
        }
        writeText(folder / (std::string(slots[m]) + ".dat"), table.str());
    }
    writeText(folder / "skyhum-data.json", R"({"name": "Test grid",
      "configurations": ["w = -1.0", "w = -0.9", "w = -0.8", "w = -0.7", "w = -0.6"],
      "variants": ["N_eff = 2", "N_eff = 3", "N_eff = 4"]})");
}

// The peak table skyhum-render prints for the set, without the lines that
// name the set and its models.
std::string renderedPeakTable(const std::filesystem::path& folder)
{
    const auto run = rig::runCommand({SKYHUM_RENDER, "--peaks", "--data", folder.string()}, rig::currentEnvironment());
    if (!run.succeeded())
        throw std::runtime_error("skyhum-render --peaks failed: " + run.err);
    std::istringstream lines(run.out);
    std::string line, table;
    while (std::getline(lines, line))
        if (line.rfind("set: ", 0) != 0 && line.rfind("model ", 0) != 0)
            table += line + "\n";
    return table;
}
} // namespace

TEST(DataSetDesktop, AChosenSetNamesTheWindowAndIsAnalysedAtStartUp)
{
    const rig::TempDir folder("skyhum-set");
    writePeakedSet(folder.path());
    const std::string peaks = renderedPeakTable(folder.path());
    ASSERT_NE(peaks.find("file 14 peak number 2 is "), std::string::npos) << peaks;

    rig::Process app({SKYHUM_PROGRAM, "--data", folder.path().string()}, SkyhumSession::defaultEnvironment());
    const auto window = TestServers::get().desktop.findWindow("Skyhum - Test grid", std::chrono::seconds(30));
    ASSERT_TRUE(window) << app.stderrText();
    EXPECT_EQ(app.stdoutText(), "Outputting on 2 channels\n" + peaks);

    TestServers::get().desktop.close(*window);
    const auto status = app.waitFor(std::chrono::seconds(20));
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->succeeded()) << status->describe();
}

TEST(DataSetDesktop, ASetThatCannotBePlayedIsRefusedBeforeAnyWindow)
{
    const rig::TempDir folder("skyhum-set");
    writePeakedSet(folder.path());
    const auto bad = folder.path() / "conf2_min.dat";
    writeText(bad, "2 1000\n3 nan\n");

    rig::Process app({SKYHUM_PROGRAM, "--data", folder.path().string()}, SkyhumSession::defaultEnvironment());
    const auto status = app.waitFor(std::chrono::seconds(20));
    ASSERT_TRUE(status) << "still running: it should refuse the set";
    EXPECT_TRUE(status->exited && status->code == 2) << status->describe();
    EXPECT_EQ(app.stderrText(), "skyhum: " + bad.string() + ":2: TT value 'nan' is not a finite number\n");
    EXPECT_EQ(app.stdoutText(), "") << "nothing started: no audio, no peak table";
}
