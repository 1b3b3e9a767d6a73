// Skyhum: the application object and the entry point.
#include "HelloWorldWindow.h"
#include "launch_options.h"
#include "quit_signals.h"
#include "ui/LookAndFeel.h"

#include "data/data_set.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

class JUCEHelloWorldApplication : public juce::JUCEApplication
{
public:
    JUCEHelloWorldApplication() = default;
    ~JUCEHelloWorldApplication() override = default;

    void initialise(const juce::String&) override
    {
        // First, so that a signal during the start-up quits once it is done.
        quitSignals = std::make_unique<QuitSignals>();
        mainWindow = std::make_unique<HelloWorldWindow>();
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
    std::unique_ptr<QuitSignals> quitSignals;
    std::unique_ptr<HelloWorldWindow> mainWindow;
};

namespace
{
juce::JUCEApplicationBase* createApplication()
{
    return new JUCEHelloWorldApplication();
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
} // namespace

// The command line is read before the framework starts, so that --help,
// --version and a bad option need no display.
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
        setLaunchOptions(launch.options);

        // A set the user asked for is read and checked whole before any
        // window opens: it plays complete or not at all.
        if (!launch.options.dataFolder.empty())
            skyhum::data::useDataSet(skyhum::data::loadDataSet(launch.options.dataFolder));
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

    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
