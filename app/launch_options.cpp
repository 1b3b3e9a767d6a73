// Parsing Skyhum's command line with getopt_long.
#include "launch_options.h"

#include "audio/buffer_frames.h"
#include "core/controls.h"
#include "core/help_words.h"
#include "core/universe_description.h"
#include "data/printable_text.h"

#include <arpa/inet.h>
#include <getopt.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

namespace skyhum::app
{
namespace
{
enum OptionId
{
    OptData = 256, // above every character getopt_long can return
    OptDataRoot,
    OptUniverse,
    OptOscPort,
    OptOscListen,
    OptBufferFrames,
    OptPlay,
    OptQuiet,
    OptPresent,
    OptHeadless,
    OptAudioDevice,
    OptListAudioDevices,
    OptHelp,
    OptVersion,
    // A control's option is this plus its row of the table.
    OptControl = 512,
};

using core::Control;
using core::rowOf;

// The options getopt_long knows: the launch's own, and one for each
// control of the table that has an option.
std::vector<option> makeLongOptions()
{
    std::vector<option> options{
        {"data", required_argument, nullptr, OptData},
        {"data-root", required_argument, nullptr, OptDataRoot},
        {"universe", required_argument, nullptr, OptUniverse},
        {"osc-port", required_argument, nullptr, OptOscPort},
        {"osc-listen", required_argument, nullptr, OptOscListen},
        {"buffer-frames", required_argument, nullptr, OptBufferFrames},
        {"play", no_argument, nullptr, OptPlay},
        {"quiet", no_argument, nullptr, OptQuiet},
        {"present", no_argument, nullptr, OptPresent},
        {"headless", no_argument, nullptr, OptHeadless},
        {"audio-device", required_argument, nullptr, OptAudioDevice},
        {"list-audio-devices", no_argument, nullptr, OptListAudioDevices},
        {"help", no_argument, nullptr, OptHelp},
        {"version", no_argument, nullptr, OptVersion},
    };
    for (std::size_t index = 0; index < core::controlTable.size(); index++)
        if (core::controlTable[index].launchOption[0] != '\0')
            options.push_back(
                {core::controlTable[index].launchOption, required_argument, nullptr, OptControl + static_cast<int>(index)});
    options.push_back({nullptr, 0, nullptr, 0});
    return options;
}

const std::vector<option> longOptions = makeLongOptions();

const char* nameOf(int id)
{
    for (const option& entry : longOptions)
        if (entry.val == id)
            return entry.name;
    return "?";
}

// The control an option sets, if it sets one.
const core::ControlRow* rowFor(int id)
{
    return core::rowWithLaunchOption(nameOf(id));
}

std::string allowedFor(int id)
{
    if (const auto* row = rowFor(id))
        return core::allowedText(*row);
    switch (id)
    {
    case OptData:
        return "a folder holding a data set, or a shipped set's name";
    case OptDataRoot:
        return "a folder";
    case OptUniverse:
        return "NAME=VALUE fields, with x=NAME:FROM:TO and y=NAME:FROM:TO for a set";
    case OptOscPort:
        return "a UDP port number from 1 to " + std::to_string(osc::highestPort);
    case OptOscListen:
        return "a numeric IPv4 or IPv6 address of this machine, such as 127.0.0.1";
    case OptAudioDevice:
        return "the name of an output device, as --list-audio-devices prints it";
    case OptBufferFrames:
        return "a whole number from " + std::to_string(audio::fewestFramesPerBuffer) + " to " +
               std::to_string(audio::framesPerBuffer);
    default:
        return "";
    }
}

[[noreturn]] void reject(int id, std::string_view given)
{
    throw LaunchUsageError(std::string("--") + nameOf(id) + " must be " + allowedFor(id) + " (got '" +
                           std::string(given) + "')");
}

// The whole text as one number, or nothing. from_chars ignores the locale,
// so "0.5" means the same everywhere.
template <typename Number>
bool parseWhole(std::string_view text, Number& value)
{
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && !text.empty();
}

// A value inside its control's range, taken as given: its slider snaps it.
double parseReal(int id, std::string_view text)
{
    const core::ControlRow& row = *rowFor(id);
    double value = 0.0;
    if (!parseWhole(text, value) || !std::isfinite(value) || value < row.minimum || value > row.maximum)
        reject(id, text);
    return value;
}

int parseInteger(int id, std::string_view text)
{
    const core::ControlRow& row = *rowFor(id);
    int value = 0;
    if (!parseWhole(text, value) || value < row.minimum || value > row.maximum)
        reject(id, text);
    return value;
}

std::pair<int, int> parseBand(int id, std::string_view text)
{
    const core::ControlRow& band = rowOf(Control::Band);
    const size_t colon = text.find(':');
    int low = 0, high = 0;
    if (colon == std::string_view::npos || !parseWhole(text.substr(0, colon), low) ||
        !parseWhole(text.substr(colon + 1), high) || low < band.minimum || high > band.maximum || low > high)
        reject(id, text);
    return {low, high};
}

bool isNumericAddress(const std::string& text)
{
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(AF_INET, text.c_str(), buffer) == 1 || inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}


// What getopt_long says when an option cannot be taken: a value missing, a
// value given to an option without one, or an option nobody knows.
[[noreturn]] void rejectOption(int id, char* argv[])
{
    if (id == ':')
        throw LaunchUsageError(std::string("--") + nameOf(optopt) + " needs a value: it must be " +
                               allowedFor(optopt));
    if (optopt >= OptData)
        throw LaunchUsageError(std::string("--") + nameOf(optopt) + " takes no value (see --help)");
    throw LaunchUsageError("unknown or ambiguous option '" + std::string(argv[optind - 1]) + "' (see --help)");
}

// getopt_long takes any unambiguous beginning of a long option's name, so
// that "--list" would list the devices; a launch names its options whole.
// Called right after getopt_long took option `entry` with `optarg`.
void requireFullName(const option& entry, char* argv[])
{
    // A value given apart is the token after the option's.
    const bool valueApart = entry.has_arg == required_argument && optarg == argv[optind - 1];
    const std::string_view typed = argv[optind - (valueApart ? 2 : 1)];
    const std::string_view name = typed.substr(0, typed.find('='));
    if (name != std::string("--") + entry.name)
        throw LaunchUsageError("unknown option '" + std::string(name) + "' (options go by their full names; see --help)");
}

std::string nonEmpty(int id, std::string_view value)
{
    if (value.empty())
        reject(id, value);
    return std::string(value);
}

std::string checkedUniverse(std::string_view value)
{
    try
    {
        core::parseUniverse(value);
    }
    catch (const core::UniverseError& error)
    {
        throw LaunchUsageError("--universe: " + data::printableText(error.what()));
    }
    return std::string(value);
}

int parsePort(std::string_view value)
{
    int port = 0;
    if (!parseWhole(value, port) || port < 1 || port > osc::highestPort)
        reject(OptOscPort, value);
    return port;
}

unsigned long parseBufferFrames(std::string_view value)
{
    unsigned long frames = 0;
    if (!parseWhole(value, frames) || frames < audio::fewestFramesPerBuffer || frames > audio::framesPerBuffer)
        reject(OptBufferFrames, value);
    return frames;
}

// Where the controls start: the option of a control sets its start value,
// inside the range of its row.
void takeStartOption(int id, std::string_view value, StartSettings& start)
{
    if (id == OptPlay)
        start.play = true;
    else if (const core::ControlRow* row = rowFor(id); row != nullptr && row->control == Control::Band)
        start.band = parseBand(id, value);
    else if (row != nullptr)
        start[row->control] = row->whole ? parseInteger(id, value) : parseReal(id, value);
}

// Takes one option with its value into `options`; a command that ends the
// reading (--help, --version, --list-audio-devices) is returned instead.
std::optional<LaunchCommand> takeOption(int id, std::string_view value, LaunchOptions& options)
{
    switch (id)
    {
    case OptHelp:
        return LaunchCommand::Help;
    case OptVersion:
        return LaunchCommand::Version;
    case OptListAudioDevices:
        return LaunchCommand::ListAudioDevices;
    case OptAudioDevice:
        options.audioDevice = nonEmpty(id, value);
        break;
    case OptData:
        options.dataFolder = std::filesystem::path(nonEmpty(id, value));
        break;
    case OptDataRoot:
        options.dataRoots.emplace_back(nonEmpty(id, value));
        break;
    case OptUniverse:
        options.universe = checkedUniverse(value);
        break;
    case OptOscPort:
        options.oscPort = parsePort(value);
        break;
    case OptOscListen:
        if (!isNumericAddress(std::string(value)))
            reject(id, value);
        options.oscListen = std::string(value);
        break;
    case OptBufferFrames:
        options.bufferFrames = parseBufferFrames(value);
        break;
    case OptQuiet:
        options.quiet = true;
        break;
    case OptPresent:
        options.present = true;
        break;
    case OptHeadless:
        options.headless = true;
        break;
    default:
        takeStartOption(id, value, options.start);
        break;
    }
    return std::nullopt;
}

// The options that each give what another gives too.
void rejectConflicts(const LaunchOptions& options)
{
    if (options.headless && options.present)
        throw LaunchUsageError("--present shows a window, and --headless opens none: give one of them");
    if (options.universe && !options.dataFolder.empty())
        throw LaunchUsageError("--data and --universe each give the spectra to play: give one of them");
    if (options.universe && core::parseUniverse(*options.universe).isPoint())
        for (const Control control : {Control::Configuration, Control::Position})
            if (options.start[control])
                throw LaunchUsageError(core::notWithOnePointWords(std::string("--") + rowOf(control).launchOption));
}
} // namespace

ParsedLaunch parseLaunchCommandLine(int argc, char* argv[])
{
    ParsedLaunch parsed;
    optind = 0;
    opterr = 0;
    int id = 0;
    int index = 0;
    while ((id = getopt_long(argc, argv, ":", longOptions.data(), &index)) != -1)
    {
        if (id == ':' || id == '?')
            rejectOption(id, argv);
        requireFullName(longOptions[static_cast<std::size_t>(index)], argv);
        if (const auto command = takeOption(id, optarg != nullptr ? optarg : "", parsed.options))
            return {*command, {}};
    }
    if (optind < argc)
        throw LaunchUsageError("unexpected argument '" + std::string(argv[optind]) + "' (see --help)");
    rejectConflicts(parsed.options);
    return parsed;
}

} // namespace skyhum::app
