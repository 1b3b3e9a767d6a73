/*
 * Runs the Skyhum program for a test on a desktop and sound server shared by the whole test
 * process, and drives its window. The constructors all lead to one that starts the process, finds
 * its window by process id and title, and waits until the picture is at rest. Clicks and
 * screenshots then work relative to the panel area found there. A test may close the window itself
 * to get the exit status; otherwise the destructor closes it and ends the process.
 */
#include "skyhum_session.h"

#include "playing.h"

#include <stdexcept>
#include <thread>

// Built on the first call and shared by later ones, so its set-up is paid for once per test
// process.
const rig::EngineReplica& programEngine()
{
    static const rig::EngineReplica engine;
    return engine;
}

// The servers start at the first use and live until the test process exits, across sessions.
TestServers& TestServers::get()
{
    static TestServers servers;
    return servers;
}

rig::SoundServer& testSoundServer()
{
    return TestServers::get().sound;
}

rig::Environment SkyhumSession::defaultEnvironment()
{
    auto& servers = TestServers::get();
    return servers.desktop.environment(servers.sound.clientEnvironment());
}

SkyhumSession::SkyhumSession() : SkyhumSession(defaultEnvironment())
{
}

SkyhumSession::SkyhumSession(rig::Environment environment)
    : SkyhumSession(std::move(environment), std::vector<std::string>{SKYHUM_PROGRAM})
{
}

namespace
{
std::vector<std::string> programWith(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv{SKYHUM_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}
} // namespace

SkyhumSession::SkyhumSession(const std::vector<std::string>& arguments)
    : SkyhumSession(defaultEnvironment(), programWith(arguments))
{
}

// The order matters: the window search needs the process id, and the panel area needs the window.
// If a step throws, the destructor does not run, and process_ is cleaned up as a member.
SkyhumSession::SkyhumSession(rig::Environment environment, std::vector<std::string> command)
{
    auto& desktop = TestServers::get().desktop;
    process_ = std::make_unique<rig::Process>(std::move(command), std::move(environment));
    const auto found = windowOf(process_->pid(), std::chrono::seconds(30));
    if (!found)
        throw std::runtime_error("no Skyhum window appeared; stderr:\n" + process_->stderrText());
    window_ = *found;
    panel_ = desktop.contentArea(window_, panel::width, panel::height);
    waitUntilShown(std::chrono::seconds(30));
}

void SkyhumSession::waitUntilShown(rig::Milliseconds timeout)
{
    // Whether `area` holds at least `pixels` light pixels: the status text
    // (azure) and the spectrum's line (white) are the only light things there.
    const auto shows = [](const rig::Image& shot, const Bounds& area, std::size_t pixels) {
        std::size_t light = 0;
        for (int y = area.y; y < area.y + area.height; y++)
            for (int x = area.x; x < area.x + area.width; x++)
            {
                const rig::Rgb p = shot.at(x, y);
                light += p.r > 200 && p.g > 200 && p.b > 200;
            }
        return light >= pixels;
    };
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    rig::Image previous;
    while (std::chrono::steady_clock::now() < deadline)
    {
        const rig::Image shot = screenshot();
        // Equal pictures alone could show a blank window, so the text and the line must be there
        // too. `previous` starts empty, which makes at least two shots necessary.
        if (shot == previous && shows(shot, panel::statusLabel, 20) && shows(shot, panel::view, 100))
            return;
        previous = shot;
        // The view redraws every 200 ms: two equal pictures further apart
        // than that show a window at rest.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    throw std::runtime_error("the window did not settle into its started state; stderr:\n" + process_->stderrText());
}

SkyhumSession::~SkyhumSession()
{
    // After close() the window is already gone, so it is not closed again.
    if (process_->running() && TestServers::get().desktop.windowExists(window_))
        TestServers::get().desktop.close(window_);
    process_->waitFor(std::chrono::seconds(10));
    process_->stop();
}

// Searches at least once, even with a zero timeout. --all makes xdotool match process id and title
// together, so another program's window of the same name is not taken.
std::optional<rig::WindowId> SkyhumSession::windowOf(pid_t pid, rig::Milliseconds timeout)
{
    const auto environment = TestServers::get().desktop.environment();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do
    {
        const auto found = rig::runCommand(
            {"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(pid), "--name", "^Skyhum( - .*)?$"}, environment);
        // If several windows are listed, std::stoul reads the first number and stops at the line
        // break.
        if (found.succeeded() && !found.out.empty())
            return std::stoul(found.out);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

void SkyhumSession::click(int x, int y) const
{
    TestServers::get().desktop.click(panel_, x, y);
}

rig::Image SkyhumSession::screenshot() const
{
    return TestServers::get().desktop.screenshot(panel_);
}

// Throws when the program outlives the timeout; the destructor then still stops it.
rig::ExitStatus SkyhumSession::close(rig::Milliseconds timeout)
{
    TestServers::get().desktop.close(window_);
    if (const auto status = process_->waitFor(timeout))
        return *status;
    throw std::runtime_error("the program did not end after its window was closed");
}

void SkyhumSession::settle(rig::Milliseconds time)
{
    std::this_thread::sleep_for(time);
}
