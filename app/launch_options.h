// Skyhum's command line: what a launch may choose before the window opens.
// Parsed once, before the framework starts; main() hands the typed values
// to the application.
#pragma once

#include "program_options.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace skyhum::app
{
// The program's options, and what only the launch uses: where the spectra
// come from and how the program shows itself.
struct LaunchOptions : ProgramOptions
{
    // The data set to play; empty: CMB_Data beside the executable.
    std::filesystem::path dataFolder;
    // A set (or one universe) the emulator computes instead, as written;
    // checked already.
    std::optional<std::string> universe;
    // Open in presentation view: full screen, large text, the spectrum.
    bool present = false;
    // No window and no display: sound and remote control only, until
    // SIGTERM, SIGINT or SIGHUP.
    bool headless = false;
};

enum class LaunchCommand
{
    Run,
    Help,
    Version,
    ListAudioDevices,
};

struct ParsedLaunch
{
    LaunchCommand command = LaunchCommand::Run;
    LaunchOptions options;
};

// A command line Skyhum cannot accept; the message is one line naming the
// option and what it allows.
class LaunchUsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Parses and checks argv; throws LaunchUsageError. Looks at no file and no
// device: whether --audio-device names one is for the caller to find out.
ParsedLaunch parseLaunchCommandLine(int argc, char* argv[]);

// The text --help prints.
std::string launchHelpText();
} // namespace skyhum::app
