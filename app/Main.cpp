// Skyhum: the application object and the entry point.
#include "MainWindow.h"
#include "display_check.h"
#include "headless.h"
#include "launch_options.h"
#include "quit_signals.h"
#include "ui/LookAndFeel.h"

#include "audio/output_devices.h"
#include "core/computed_set.h"
#include "core/shipped_weights.h"
#include "core/startup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace
{
// What main() read before the framework started, for the application.
struct Launch
{
    skyhum::app::ProgramOptions options;
    std::optional<skyhum::data::DataSet> userSet;
    bool present = false;
};
} // namespace

class SkyhumApplication : public juce::JUCEApplication
{
public:
    explicit SkyhumApplication(Launch launch) : launch_(std::move(launch)) {}
    ~SkyhumApplication() override = default;

    void initialise(const juce::String&) override
    {
        // First, so that a signal during the start-up quits once it is done.
        quitSignals = std::make_unique<QuitSignals>();
        mainWindow = std::make_unique<MainWindow>(launch_.options, std::move(launch_.userSet), launch_.present);
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        quitSignals = nullptr;
        // Only now that every widget is gone may the look-and-feel go.
        releaseDefaultLookAndFeel();
    }

    const juce::String getApplicationName() override { return "Skyhum"; }
    const juce::String getApplicationVersion() override { return SKYHUM_VERSION; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted(const juce::String&) override {}

private:
    Launch launch_;
    std::unique_ptr<QuitSignals> quitSignals;
    std::unique_ptr<MainWindow> mainWindow;
};

namespace
{
// The framework makes the application through a plain function, so the
// launch waits here from main() until then.
std::optional<Launch> pendingLaunch;

juce::JUCEApplicationBase* createApplication()
{
    auto* application = new SkyhumApplication(std::move(*pendingLaunch));
    pendingLaunch.reset();
    return application;
}

// Text for --help and --version; a write error (a full disk, a closed
// pipe) is a failure, as it is for any command-line program.
int printAndExit(const std::string& text)
{
    std::fputs(text.c_str(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)
    {
        std::fprintf(stderr, "skyhum: write error: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

// --list-audio-devices: the names --audio-device takes, one a line.
int listAudioDevicesAndExit()
{
    const auto names = skyhum::audio::listOutputDevices();
    if (!names)
    {
        std::fprintf(stderr, "skyhum: cannot initialise audio\n");
        return 1;
    }
    // An empty list is an answer, not a failure; the line says why it is empty.
    if (names->empty())
        std::fprintf(stderr, "skyhum: no audio output device found\n");
    std::string text;
    for (const std::string& name : *names)
        text += name + "\n";
    return printAndExit(text);
}

// Whether --audio-device names a device that can play; asked before any
// window opens, so that a mistyped name fails as any bad option does.
bool audioDeviceExists(const std::string& name)
{
    const auto names = skyhum::audio::listOutputDevices();
    return names && std::find(names->begin(), names->end(), name) != names->end();
}
} // namespace

// The command line is read before the framework starts, so that --help,
// --version, --list-audio-devices and a bad option need no display.
int main(int argc, char* argv[])
{
    using namespace skyhum::app;
    try
    {
        const ParsedLaunch launch = parseLaunchCommandLine(argc, argv);
        if (launch.command == LaunchCommand::Help)
            return printAndExit(launchHelpText());
        if (launch.command == LaunchCommand::Version)
            return printAndExit(std::string("skyhum ") + SKYHUM_VERSION + "\n");
        if (launch.command == LaunchCommand::ListAudioDevices)
            return listAudioDevicesAndExit();
        // Everything from here on opens a window, but for --headless.
        if (const std::string problem = launch.options.headless ? std::string() : unusableDisplay();
            !problem.empty())
        {
            std::fprintf(stderr, "skyhum: %s\n", problem.c_str());
            return 2;
        }
        if (!launch.options.audioDevice.empty() && !audioDeviceExists(launch.options.audioDevice))
        {
            std::fprintf(stderr,
                         "skyhum: --audio-device: no output device is called '%s' (see --list-audio-devices)\n",
                         launch.options.audioDevice.c_str());
            return 2;
        }
        pendingLaunch.emplace();
        pendingLaunch->options.oscPort = launch.options.oscPort;
        pendingLaunch->options.oscListen = launch.options.oscListen;
        pendingLaunch->options.audioDevice = launch.options.audioDevice;
        pendingLaunch->options.bufferFrames = launch.options.bufferFrames.value_or(skyhum::audio::framesPerBuffer);
        pendingLaunch->options.start = launch.options.start;
        pendingLaunch->options.quiet = launch.options.quiet;
        pendingLaunch->options.dataRoots = launch.options.dataRoots;
        pendingLaunch->present = launch.options.present;

        // A set the user asked for is read and checked whole before any
        // window opens: it plays complete or not at all.
        if (!launch.options.dataFolder.empty())
            pendingLaunch->userSet = skyhum::core::readSetToPlay(launch.options.dataFolder);
        if (launch.options.universe)
        {
            // Read once: the program computes every later universe with them.
            auto weights = std::make_shared<const skyhum::emulator::Weights>(skyhum::core::shippedWeights());
            skyhum::emulator::Emulator emulator(*weights);
            skyhum::core::ComputedUniverse computed = skyhum::core::computeUniverse(*launch.options.universe, emulator);
            pendingLaunch->userSet = std::move(computed.set);
            pendingLaunch->options.universePoint = computed.universePoint;
            pendingLaunch->options.weights = std::move(weights);
        }
        if (pendingLaunch->userSet)
            for (const std::string& warning : pendingLaunch->userSet->warnings)
                std::fprintf(stderr, "skyhum: warning: %s\n", warning.c_str());
        if (launch.options.headless)
        {
            Launch headless = std::move(*pendingLaunch);
            pendingLaunch.reset();
            return runHeadless(headless.options, std::move(headless.userSet));
        }
    }
    catch (const LaunchUsageError& error)
    {
        std::fprintf(stderr, "skyhum: %s\nTry 'skyhum --help'.\n", error.what());
        return 2;
    }
    catch (const skyhum::data::DataSetError& error)
    {
        std::fprintf(stderr, "skyhum: %s\n", error.what());
        return 2;
    }
    catch (const skyhum::emulator::WeightsError& error)
    {
        // The installation is incomplete: nothing the command line can mend.
        std::fprintf(stderr, "skyhum: %s\n", error.what());
        return 1;
    }
    catch (const std::runtime_error& error)
    {
        // Only the headless loop gets here: the system refused it a descriptor.
        std::fprintf(stderr, "skyhum: %s\n", error.what());
        return 1;
    }

    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
