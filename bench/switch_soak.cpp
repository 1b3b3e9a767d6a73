// skyhum-switch-soak: the program switches between two data sets many times
// (200 unless told otherwise), and says how much memory it held before and
// after, so that a leak shows as growth. The resident set after the first
// switch is the baseline: by then both loops, an engine's worth of plans
// and the loader's scratch loop all exist, as they do for the rest of a
// show. Prints "switches N rss-before-kB A rss-after-kB B growth-kB C".
#include "app/program.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace
{
// The panel's part, without widgets: nothing to show.
class SilentPanel : public skyhum::ui::PanelDisplay
{
public:
    void showLoading() override {}
    void showReady() override {}
    void showWarning(const std::string&) override {}
    void showRefused(const std::string& message) override { std::fprintf(stderr, "refused: %s\n", message.c_str()); }
    void showNoAudioOutput() override {}
    void showSpectrum(const double*) override {}
    void showModelLabels(const std::string&, const std::string&) override {}
    void showControls(const skyhum::core::ControlState&) override {}
    void showPlayStarted(bool) override {}
};

// The resident set of this process in kB, from /proc.
long residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}
} // namespace

int main(int argc, char* argv[])
{
    const int switches = argc > 1 ? std::atoi(argv[1]) : 200;
    SilentPanel panel;
    std::atomic<bool> ready{false};
    skyhum::app::ProgramOptions options;
    options.oscPort = 0;
    options.oscListen = "127.0.0.1";
    options.quiet = true;
    skyhum::app::Program program(panel, options, std::nullopt, [] {}, [&ready] { ready = true; });

    const auto switchTo = [&](const char* set) {
        program.switchDataSet(set);
        for (;;)
        {
            if (ready.exchange(false))
            {
                const auto progress = program.deliverLoadedSet();
                if (progress == skyhum::app::SwitchProgress::Switched)
                    return true;
                if (progress == skyhum::app::SwitchProgress::Refused)
                    return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    if (!switchTo("sky"))
        return 1;
    const long before = residentKilobytes();
    for (int i = 1; i < switches; i++)
        if (!switchTo(i % 2 == 0 ? "sky" : "default"))
            return 1;
    const long after = residentKilobytes();
    std::printf("switches %d rss-before-kB %ld rss-after-kB %ld growth-kB %ld\n", switches, before, after,
                after - before);
    return 0;
}
