// Another data set while the program plays, asked for over OSC: the sound
// goes from the old set's loop to the new set's, as skyhum-render writes
// it; a set that cannot be played, or lies outside the allowed folders, is
// refused with a reply and the old sound goes on.
#include "osc_controller.h"
#include "playing.h"
#include "skyhum_session.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace std::chrono_literals;

namespace
{
void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// The title skyhum-render gives a shipped set: the name the state reply
// and the window then carry.
std::string shippedTitle(const std::string& name)
{
    const auto run = rig::runCommand({SKYHUM_RENDER, "--list-sets"}, rig::currentEnvironment());
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(name + " ", 0) == 0)
            return line.substr(line.find_first_not_of(' ', name.size()));
    throw std::runtime_error("skyhum-render --list-sets names no set " + name + ": " + run.out + run.err);
}

std::optional<OscController::Received> errorReply(OscController& controller, std::size_t from)
{
    return controller.waitFor([](const OscController::Received& r) { return r.path == "/skyhum/error"; }, 30s, from);
}
} // namespace

TEST(DataSwitchDesktop, ASetSentOverOscTakesOverWhilePlayingAsTheRenderWritesIt)
{
    SkyhumSession session;
    OscController controller;
    controller.send("/skyhum/play");
    ASSERT_TRUE(comesToPlay(renderedLoop({}), 1.0));

    controller.send("/skyhum/data", "s", {"sky"});
    EXPECT_TRUE(comesToPlay(renderedLoop({"--data", "sky"}), 1.0));
    const std::string title = shippedTitle("sky");
    const auto state = controller.waitForState([&](const auto& s) { return s.dataSet == title; }, 30s);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->dataSet, title);
    EXPECT_TRUE(state->playing);
    EXPECT_TRUE(TestServers::get().desktop.findWindow("Skyhum - " + title, 10s)) << "the title follows the set";
    EXPECT_NE(session.process().stdoutText().find("/skyhum/data <- s:sky \n"), std::string::npos);
    EXPECT_TRUE(session.close().succeeded());
}

// As under the systemd unit, whose working folder is the home folder: the
// working folder holds folders named like the shipped sets and lies inside a
// data root. A controller cannot know that folder, so a name is a shipped
// set's, whatever lies there, and a relative path is refused for what it is.
TEST(DataSwitchDesktop, AShippedSetsNameIsNeverShadowedByTheWorkingFolder)
{
    const rig::TempDir home("skyhum-home");
    for (const char* shadow : {"sky", "default", "sky/sub"})
        std::filesystem::create_directories(home.path() / shadow);
    rig::ProcessOptions inHome;
    inHome.workDir = home.path();
    rig::Process app({SKYHUM_PROGRAM, "--headless", "--quiet", "--data-root", home.path().string()},
                     SkyhumSession::defaultEnvironment(), inHome);
    OscController controller;
    ASSERT_TRUE(controller.state(60s)) << app.stderrText();

    const struct
    {
        const char* sent;
        std::string reply;
    } refused[] = {
        {"nosuchset", "/skyhum/data: nosuchset: no shipped set named nosuchset (shipped: default, sky)"},
        {"sky/sub", "/skyhum/data: sky/sub: a relative path: send an absolute one, or a shipped set's name"},
        {"./default", "/skyhum/data: ./default: a relative path: send an absolute one, or a shipped set's name"},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.sent);
        const std::size_t from = controller.received().size();
        controller.send("/skyhum/data", "s", {c.sent});
        const auto reply = errorReply(controller, from);
        ASSERT_TRUE(reply) << app.stderrText();
        EXPECT_EQ(reply->text, c.reply);
    }
    for (const char* name : {"sky", "default"})
    {
        SCOPED_TRACE(name);
        const std::string title = shippedTitle(name);
        controller.send("/skyhum/data", "s", {name});
        const auto state = controller.waitForState([&](const auto& s) { return s.dataSet == title; }, 60s);
        ASSERT_TRUE(state) << app.stderrText();
        EXPECT_EQ(state->dataSet, title);
    }
    const auto status = app.stop(20s);
    EXPECT_TRUE(status.succeeded()) << status.describe();
}

TEST(DataSwitchDesktop, RefusedSetsLeaveTheOldSoundPlayingAndTellTheSender)
{
    const rig::TempDir root("skyhum-roots");
    const rig::TempDir outside("skyhum-outside");
    writeText(outside.path() / "secret.dat", "2 1000\n");
    const auto bad = root.path() / "bad";
    const auto escaping = root.path() / "escaping";
    std::filesystem::create_directories(bad);
    std::filesystem::create_directories(escaping);
    writeText(bad / "conf1_min.dat", "2 1000\n3 nan\n");
    writeText(escaping / "skyhum-data.json",
              R"({"files": {"conf1_min": {"file": ")" + (outside.path() / "secret.dat").string() + R"("}}})");

    SkyhumSession session({"--data-root", root.path().string()});
    OscController controller;
    controller.send("/skyhum/play");
    const auto loop = renderedLoop({});
    ASSERT_TRUE(comesToPlay(loop, 1.0));

    struct Case
    {
        std::filesystem::path folder;
        std::string reply;
    };
    const Case cases[] = {
        {bad, "conf1_min.dat:2: not readable as table"},
        {outside.path(), "not an allowed data folder"},
        // Named relative to the set, as the sender knows it.
        {escaping, (outside.path() / "secret.dat").lexically_relative(escaping).string() +
                       ": not inside an allowed data folder; not read"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.folder.string());
        const std::size_t from = controller.received().size();
        controller.send("/skyhum/data", "s", {c.folder.string()});
        const auto reply = errorReply(controller, from);
        ASSERT_TRUE(reply) << session.process().stderrText();
        EXPECT_EQ(reply->text, "/skyhum/data: " + c.folder.string() + ": " + c.reply);
        EXPECT_TRUE(playsLoop(record(1500ms), loop, 1.0)) << "the old set plays on";
    }
    EXPECT_NE(session.process().stderrText().find("skyhum: " + (bad / "conf1_min.dat").string() +
                                                  ":2: TT value 'nan' is not a finite number\n"),
              std::string::npos)
        << session.process().stderrText();
    const auto state = controller.state();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->dataSet, shippedTitle("default"));
    EXPECT_TRUE(session.close().succeeded());
}

// A universe computed by the emulator takes the same way as a folder: from
// the command line, then over OSC while playing, where a refused one keeps
// the sound and tells the sender, and the state reply names the one heard.
TEST(DataSwitchDesktop, UniversesPlayAsTheRenderWritesThemFromTheLaunchAndOverOsc)
{
    const std::string grid = "x=omega_b:0.015:0.030 y=h:0.60:0.80";
    const std::string point = "A_s=2.4 tau_reio=0.03";
    rig::Process app({SKYHUM_PROGRAM, "--universe", grid, "--play", "--quiet"}, SkyhumSession::defaultEnvironment());
    const auto window = TestServers::get().desktop.findWindow("Skyhum - " + grid, 30s);
    ASSERT_TRUE(window) << app.stderrText();
    const auto gridLoop = renderedLoop({"--universe", grid});
    ASSERT_TRUE(comesToPlay(gridLoop, 1.0));

    OscController controller;
    const std::size_t from = controller.received().size();
    controller.send("/skyhum/universe", "s", {"omega_b=0.04"});
    const auto reply = errorReply(controller, from);
    ASSERT_TRUE(reply) << app.stderrText();
    EXPECT_EQ(reply->text, "/skyhum/universe: omega_b = 0.04 is outside the box: 0.015 to 0.03");
    EXPECT_TRUE(playsLoop(record(1500ms), gridLoop, 1.0)) << "the old universe plays on";

    controller.send("/skyhum/universe", "s", {point});
    EXPECT_TRUE(comesToPlay(renderedLoop({"--universe", point}), 1.0));
    const auto state = controller.waitForState([&](const auto& s) { return s.dataSet == point; }, 30s);
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->playing);
    EXPECT_NE(app.stdoutText().find("/skyhum/universe <- s:" + point + " \n"), std::string::npos);

    TestServers::get().desktop.close(*window);
    const auto status = app.waitFor(20s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->succeeded()) << status->describe();
}
