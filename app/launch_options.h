// Skyhum's command line: what a launch may choose before the window opens.
// Parsed once, before the framework starts; main() hands the typed values
// to the application.
#pragma once

#include "start_settings.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace skyhum::app
{
struct LaunchOptions
{
    // The data set to play; empty: CMB_Data beside the executable.
    std::filesystem::path dataFolder;
    // A set (or one universe) the emulator computes instead, as written;
    // checked already.
    std::optional<std::string> universe;
    // Folders the remote control may load other sets from (--data-root).
    std::vector<std::filesystem::path> dataRoots;
    // Where the OSC server listens: a UDP port, and an interface address
    // (empty: every interface).
    int oscPort = 7770;
    std::string oscListen;
    // The output device, by its name; empty: the default output.
    std::string audioDevice;
    // Frames of each audio buffer (64..1024); none: 1024.
    std::optional<unsigned long> bufferFrames;
    // Where the controls start, and whether the sound starts at once.
    StartSettings start;
    // Leave the peak table out of standard output, so that a show's log
    // holds the remote control's trace lines alone.
    bool quiet = false;
    // Open in presentation view: full screen, large text, the spectrum.
    bool present = false;
    // No window and no display: sound and remote control only, until
    // SIGTERM or SIGINT.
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
