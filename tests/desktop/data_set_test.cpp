// Skyhum with a data set of the user's: the window names the set and the
// program plays its models; a set that cannot be played is refused before
// any window opens.
#include "skyhum_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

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

namespace
{
// Visible windows of the program other than `main`: its tooltip, when one
// shows.
std::vector<rig::WindowId> otherWindows(pid_t pid, rig::WindowId main)
{
    const auto found = rig::runCommand({"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(pid), ""},
                                       TestServers::get().desktop.environment());
    std::vector<rig::WindowId> others;
    std::istringstream ids(found.out);
    for (std::string id; std::getline(ids, id);)
        if (!id.empty() && std::stoul(id) != main)
            others.push_back(std::stoul(id));
    return others;
}

// Rests the mouse on a point of the panel (after a move away, so that a
// tooltip shows anew) and waits for the tooltip; its width, or 0 if none
// showed in time.
int tooltipWidthAt(const rig::Process& app, rig::WindowId main, const rig::Area& panelArea, int x, int y)
{
    auto& desktop = TestServers::get().desktop;
    const std::string window = std::to_string(panelArea.window);
    desktop.tool({"xdotool", "mousemove", "--window", window, "1", "1"});
    const auto hidden = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!otherWindows(app.pid(), main).empty() && std::chrono::steady_clock::now() < hidden)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    desktop.tool({"xdotool", "mousemove", "--window", window, std::to_string(panelArea.x + x),
                  std::to_string(panelArea.y + y)});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do
    {
        const auto others = otherWindows(app.pid(), main);
        if (!others.empty())
            return desktop.geometry(others.front()).width;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return 0;
}
} // namespace

// The two model sliders show the set's labels as tooltips: the position
// slider's names the blend, so half-way between two variants it reads
// "... between ... and ...", wider than at a variant.
TEST(DataSetDesktop, ModelSlidersShowTheLabelsOfTheSetAsTooltips)
{
    const rig::TempDir folder("skyhum-set");
    writePeakedSet(folder.path());
    rig::Process app({SKYHUM_PROGRAM, "--data", folder.path().string()}, SkyhumSession::defaultEnvironment());
    auto& desktop = TestServers::get().desktop;
    const auto window = desktop.findWindow("Skyhum - Test grid", std::chrono::seconds(30));
    ASSERT_TRUE(window) << app.stderrText();
    const rig::Area panelArea = desktop.contentArea(*window, panel::width, panel::height);
    SkyhumSession::settle();

    const int atVariant = tooltipWidthAt(app, *window, panelArea, panel::interpSlider.x + 2, panel::interpSlider.centreY());
    EXPECT_GT(atVariant, 0) << "a tooltip on the position slider";
    EXPECT_GT(tooltipWidthAt(app, *window, panelArea, panel::omVSlider.x + 20, panel::omVSlider.centreY()), 0)
        << "a tooltip on the configuration slider";

    // Half-way between min and med.
    desktop.click(panelArea, panel::interpSlider.x + panel::interpSlider.width / 4, panel::interpSlider.centreY());
    SkyhumSession::settle();
    const int between = tooltipWidthAt(app, *window, panelArea, panel::interpSlider.x + 2, panel::interpSlider.centreY());
    EXPECT_GT(between, atVariant + 40) << "\"w = -1.0 · N_eff between 2 and 3\" is longer";

    desktop.close(*window);
    const auto status = app.waitFor(std::chrono::seconds(20));
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->succeeded()) << status->describe();
}
