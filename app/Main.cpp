// Skyhum: the application object and the entry point.
#include "MainWindow.h"
#include "display_check.h"
#include "headless.h"
#include "launch_options.h"
#include "quit_signals.h"
#include "window_name.h"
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
    skyhum::app::LaunchOptions options;
    std::optional<skyhum::data::DataSet> userSet;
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
        mainWindow = std::make_unique<MainWindow>(launch_.options, std::move(launch_.userSet), launch_.options.present);
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        quitSignals = nullptr;
        // Only now that every widget is gone may the look-and-feel go.
        releaseDefaultLookAndFeel();
    }

    const juce::String getApplicationName() override { return applicationName; }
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

// What the launch asks for instead of a show (--help, --version,
// --list-audio-devices), done; its exit status.
int runCommand(skyhum::app::LaunchCommand command)
{
    using skyhum::app::LaunchCommand;
    switch (command)
    {
    case LaunchCommand::Help:
        return printAndExit(skyhum::app::launchHelpText());
    case LaunchCommand::Version:
        return printAndExit(std::string("skyhum ") + SKYHUM_VERSION + "\n");
    case LaunchCommand::ListAudioDevices:
        return listAudioDevicesAndExit();
    case LaunchCommand::Run:
        break;
    }
    return 0;
}

// Why the show cannot start where the launch asks it to (no display for a
// window, no such output device), said on standard error; false when it can.
bool refusedWhereToPlay(const skyhum::app::LaunchOptions& options)
{
    // Everything from here on opens a window, but for --headless, which a
    // machine without a display may want instead.
    if (const std::string problem = options.headless ? std::string() : unusableDisplay(); !problem.empty())
    {
        std::fprintf(stderr, "skyhum: %s (--headless plays without one)\n", problem.c_str());
        return true;
    }
    if (!options.audioDevice.empty() && !audioDeviceExists(options.audioDevice))
    {
        std::fprintf(stderr, "skyhum: --audio-device: no output device is called '%s' (see --list-audio-devices)\n",
                     options.audioDevice.c_str());
        return true;
    }
    return false;
}

// The set the user asked for, read and checked whole before any window
// opens, so that it plays complete or not at all; none for the shipped set.
// A universe's point goes into the options, for its knobs, and the
// emulator's weights it was computed with, for every later universe.
std::optional<skyhum::data::DataSet> readUserSet(skyhum::app::LaunchOptions& options)
{
    std::optional<skyhum::data::DataSet> userSet;
    if (!options.dataFolder.empty())
        userSet = skyhum::core::readSetToPlay(options.dataFolder);
    if (options.universe)
    {
        // Read once: the program computes every later universe with them.
        skyhum::core::ShippedWeights weights;
        skyhum::core::UniverseEmulators emulators(weights);
        skyhum::core::ComputedUniverse computed = skyhum::core::computeUniverse(*options.universe, emulators);
        userSet = std::move(computed.set);
        options.universePoint = computed.universePoint;
        options.weights = weights.readSoFar();
        options.textbookWeights = weights.textbookReadSoFar();
    }
    if (userSet)
        for (const std::string& warning : userSet->warnings)
            std::fprintf(stderr, "skyhum: warning: %s\n", warning.c_str());
    return userSet;
}
} // namespace

// The command line is read before the framework starts, so that --help,
// --version, --list-audio-devices and a bad option need no display.
int main(int argc, char* argv[])
{
    using namespace skyhum::app;
    try
    {
        ParsedLaunch launch = parseLaunchCommandLine(argc, argv);
        if (launch.command != LaunchCommand::Run)
            return runCommand(launch.command);
        if (refusedWhereToPlay(launch.options))
            return 2;
        pendingLaunch.emplace();
        pendingLaunch->userSet = readUserSet(launch.options);
        pendingLaunch->options = std::move(launch.options);
        if (pendingLaunch->options.headless)
        {
            Launch headless = std::move(*pendingLaunch);
            pendingLaunch.reset();
            headless.options.remoteControlRequired = true;
            headless.options.playRetries = true;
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
    catch (const RemoteControlUnavailable& error)
    {
        // Without a window the remote control is the only control: a show
        // that cannot hear it fails where a service manager sees it.
        std::fprintf(stderr, "skyhum: %s: --headless is controlled over OSC only\n", error.what());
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
