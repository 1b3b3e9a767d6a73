#include "skyhum_session.h"

#include <stdexcept>
#include <thread>

const rig::EngineReplica& programEngine()
{
    static const rig::EngineReplica engine;
    return engine;
}

TestServers& TestServers::get()
{
    static TestServers servers;
    return servers;
}

rig::Environment SkyhumSession::defaultEnvironment()
{
    auto& servers = TestServers::get();
    return servers.desktop.environment(servers.sound.clientEnvironment());
}

SkyhumSession::SkyhumSession() : SkyhumSession(defaultEnvironment())
{
}

SkyhumSession::SkyhumSession(rig::Environment environment) : SkyhumSession({}, std::move(environment))
{
}

SkyhumSession::SkyhumSession(const std::vector<std::string>& arguments)
    : SkyhumSession(arguments, defaultEnvironment())
{
}

SkyhumSession::SkyhumSession(const std::vector<std::string>& arguments, rig::Environment environment)
{
    auto& desktop = TestServers::get().desktop;
    std::vector<std::string> argv{SKYHUM_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    process_ = std::make_unique<rig::Process>(argv, std::move(environment));
    const auto found = windowOf(process_->pid(), std::chrono::seconds(30));
    if (!found)
        throw std::runtime_error("no Skyhum window appeared; stderr:\n" + process_->stderrText());
    window_ = *found;
    panel_ = desktop.contentArea(window_, panel::width, panel::height);
    settle();
}

SkyhumSession::~SkyhumSession()
{
    if (process_->running() && TestServers::get().desktop.windowExists(window_))
        TestServers::get().desktop.close(window_);
    process_->waitFor(std::chrono::seconds(10));
    process_->stop();
}

std::optional<rig::WindowId> SkyhumSession::windowOf(pid_t pid, rig::Milliseconds timeout)
{
    const auto environment = TestServers::get().desktop.environment();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do
    {
        const auto found = rig::runCommand(
            {"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(pid), "--name", "^Skyhum$"}, environment);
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
