// A Skyhum program running on the test desktop, its sound going to the test
// sound server. Both servers are shared by the tests of one executable and
// started on first use; each session starts and ends its own program.
#pragma once

#include "rig/rig.h"

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// A widget's bounds on the 700 x 340 panel.
struct Bounds
{
    int x, y, width, height;
    int centreX() const { return x + width / 2; }
    int centreY() const { return y + height / 2; }
};

namespace panel
{
constexpr Bounds playButton{282, 310, 71, 24};
constexpr Bounds stopButton{362, 310, 71, 24};
constexpr Bounds statusLabel{56, 310, 218, 24};
constexpr Bounds masterSlider{536, 40, 47, 168};
constexpr Bounds masterLabel{536, 16, 55, 24};
constexpr Bounds interpSlider{50, 278, 384, 24};
constexpr Bounds omVSlider{442, 278, 150, 24};
constexpr Bounds bandSlider{649, 56, 31, 136};
constexpr Bounds bwSlider{592, 56, 40, 131};
constexpr Bounds view{10, 10, 500, 200};
constexpr int width = 700;
constexpr int height = 340;
} // namespace panel

// Waits, checking every 50 ms, until `done` holds or the time is over.
template <typename Done>
bool waitUntil(Done done, rig::Milliseconds timeout = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The program's engine replayed in this process, computed on first use.
const rig::EngineReplica& programEngine();

// The desktop and the sound server the sessions share.
struct TestServers
{
    static TestServers& get();

    rig::VirtualDesktop desktop;
    rig::SoundServer sound;
};

class SkyhumSession
{
public:
    // Starts the program with an environment that reaches the test desktop
    // and sound server, waits for its window and for the start-up to settle.
    SkyhumSession();
    // Starts the program with the given environment (which must reach the
    // test desktop).
    explicit SkyhumSession(rig::Environment environment);
    // Starts the program with these command-line arguments.
    explicit SkyhumSession(const std::vector<std::string>& arguments);
    // Runs `command` with the given environment. Its last word may be the
    // program itself or a wrapper that ends by executing it in place, so that
    // the window belongs to the process started here.
    SkyhumSession(rig::Environment environment, std::vector<std::string> command);
    ~SkyhumSession();
    SkyhumSession(const SkyhumSession&) = delete;
    SkyhumSession& operator=(const SkyhumSession&) = delete;

    rig::Process& process() { return *process_; }
    rig::WindowId window() const { return window_; }
    const rig::Area& panelArea() const { return panel_; }

    void click(int x, int y) const;
    void click(const Bounds& widget) const { click(widget.centreX(), widget.centreY()); }
    rig::Image screenshot() const;

    // Asks the window to close as its close button does, and waits for the
    // program to end.
    rig::ExitStatus close(rig::Milliseconds timeout = std::chrono::seconds(20));

    // Lets queued control changes reach the engine and the output.
    static void settle(rig::Milliseconds time = std::chrono::milliseconds(600));

    static rig::Environment defaultEnvironment();
    // The "Skyhum" window of the program with this process id (titled
    // "Skyhum - NAME" when it plays a set the user chose), waiting up to
    // `timeout` for it to appear.
    static std::optional<rig::WindowId> windowOf(pid_t pid, rig::Milliseconds timeout);

private:
    // Waits until the window shows what start-up leads to: the status line
    // holds text, the view has drawn the first loop's spectrum, and two
    // screenshots a view refresh apart are identical.
    void waitUntilShown(rig::Milliseconds timeout);

    std::unique_ptr<rig::Process> process_;
    rig::WindowId window_ = 0;
    rig::Area panel_;
};
