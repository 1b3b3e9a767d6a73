// The desktop program as a user runs it after `cmake --install`: started from
// the installed tree, it reads the installed spectra; with them gone it says,
// one line per file, the two places it looked in, and still starts.
#include "rig/rig.h"
#include "text_lines.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using namespace std::chrono_literals;
using test_text::linesOf;

// A fresh install of this build into a temporary prefix.
class InstalledTree
{
public:
    InstalledTree()
    {
        const auto result = rig::runCommand(
            {SKYHUM_CMAKE, "--install", SKYHUM_BUILD_DIR, "--prefix", prefix().string()}, rig::currentEnvironment(), 60s);
        if (!result.succeeded())
            throw std::runtime_error("cmake --install failed: " + result.out + result.err);
    }

    std::filesystem::path prefix() const { return folder_.path() / "installed tree"; }

private:
    rig::TempDir folder_{"skyhum-installed"};
};

// The desktop and the sound server the tests share, started on first use.
struct Servers
{
    static Servers& get()
    {
        static Servers servers;
        return servers;
    }

    rig::Environment environment() const { return desktop.environment(sound.clientEnvironment()); }

    rig::VirtualDesktop desktop;
    rig::SoundServer sound;
};

// The installed program, from start to a clean close of its window.
class InstalledProgram
{
public:
    explicit InstalledProgram(const InstalledTree& tree)
        : process_({(tree.prefix() / "bin" / "skyhum").string()}, Servers::get().environment())
    {
        const auto found = Servers::get().desktop.findWindow("Skyhum", 30s);
        if (!found)
            throw std::runtime_error("no Skyhum window appeared; stderr:\n" + process_.stderrText());
        window_ = *found;
    }

    rig::Process& process() { return process_; }

    rig::ExitStatus close()
    {
        Servers::get().desktop.close(window_);
        const auto status = process_.waitFor(20s);
        return status ? *status : process_.stop();
    }

private:
    rig::Process process_;
    rig::WindowId window_ = 0;
};

} // namespace

TEST(InstalledProgram, ReadsTheInstalledSpectra)
{
    const InstalledTree tree;
    ASSERT_FALSE(std::filesystem::exists(tree.prefix() / "bin" / "CMB_Data"));
    InstalledProgram program(tree);

    // The peak table comes from the spectra: the build tree's engine, fed
    // the same files, prints the same one.
    const std::string expected = "Outputting on 2 channels\n" + rig::EngineReplica().peakTable();
    EXPECT_EQ(program.process().stdoutText(), expected);
    EXPECT_EQ(program.process().stderrText().find("spectrum file"), std::string::npos)
        << program.process().stderrText();

    const auto status = program.close();
    EXPECT_TRUE(status.succeeded()) << status.describe();
}

TEST(InstalledProgram, WithoutSpectraNamesBothPlacesForEachFileAndStillStarts)
{
    const InstalledTree tree;
    std::filesystem::remove_all(tree.prefix() / "share" / "skyhum" / "CMB_Data");
    InstalledProgram program(tree);

    const std::string places = (tree.prefix() / "bin" / "CMB_Data").string() + ", then " +
                               (tree.prefix() / "share" / "skyhum" / "CMB_Data").string();
    std::vector<std::string> expected;
    for (const char* configuration : {"1", "2", "3", "4", "5"})
        for (const char* variant : {"min", "med", "max"})
            expected.push_back(std::string("skyhum: cannot read spectrum file conf") + configuration + "_" + variant +
                               ".dat: looked in " + places);
    std::vector<std::string> spectrumLines;
    for (const auto& line : linesOf(program.process().stderrText()))
        if (line.find("spectrum file") != std::string::npos)
            spectrumLines.push_back(line);
    EXPECT_EQ(spectrumLines, expected);

    const auto status = program.close();
    EXPECT_TRUE(status.succeeded()) << status.describe();
}
