// Parsing Skyhum's command line with getopt_long.
#include "launch_options.h"

#include "audio/buffer_frames.h"
#include "core/controls.h"
#include "core/universe_description.h"
#include "data/printable_text.h"

#include <arpa/inet.h>
#include <getopt.h>

#include <charconv>
#include <cmath>
#include <string_view>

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
    OptConfig,
    OptPosition,
    OptMaster,
    OptPeakWidth,
    OptBand,
    OptCrossfade,
    OptBufferFrames,
    OptPlay,
    OptQuiet,
    OptPresent,
    OptHeadless,
    OptAudioDevice,
    OptListAudioDevices,
    OptHelp,
    OptVersion,
};

using core::Control;
using core::rowOf;

const option longOptions[] = {
    {"data", required_argument, nullptr, OptData},
    {"data-root", required_argument, nullptr, OptDataRoot},
    {"universe", required_argument, nullptr, OptUniverse},
    {"osc-port", required_argument, nullptr, OptOscPort},
    {"osc-listen", required_argument, nullptr, OptOscListen},
    {rowOf(Control::Configuration).launchOption, required_argument, nullptr, OptConfig},
    {rowOf(Control::Position).launchOption, required_argument, nullptr, OptPosition},
    {rowOf(Control::Master).launchOption, required_argument, nullptr, OptMaster},
    {rowOf(Control::PeakWidth).launchOption, required_argument, nullptr, OptPeakWidth},
    {rowOf(Control::Band).launchOption, required_argument, nullptr, OptBand},
    {rowOf(Control::Crossfade).launchOption, required_argument, nullptr, OptCrossfade},
    {"buffer-frames", required_argument, nullptr, OptBufferFrames},
    {"play", no_argument, nullptr, OptPlay},
    {"quiet", no_argument, nullptr, OptQuiet},
    {"present", no_argument, nullptr, OptPresent},
    {"headless", no_argument, nullptr, OptHeadless},
    {"audio-device", required_argument, nullptr, OptAudioDevice},
    {"list-audio-devices", no_argument, nullptr, OptListAudioDevices},
    {"help", no_argument, nullptr, OptHelp},
    {"version", no_argument, nullptr, OptVersion},
    {nullptr, 0, nullptr, 0},
};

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
        return "a UDP port number from 1 to 65535";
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

std::pair<int, int> parseBand(std::string_view text)
{
    const core::ControlRow& band = rowOf(Control::Band);
    const size_t colon = text.find(':');
    int low = 0, high = 0;
    if (colon == std::string_view::npos || !parseWhole(text.substr(0, colon), low) ||
        !parseWhole(text.substr(colon + 1), high) || low < band.minimum || high > band.maximum || low > high)
        reject(OptBand, text);
    return {low, high};
}

bool isNumericAddress(const std::string& text)
{
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(AF_INET, text.c_str(), buffer) == 1 || inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

} // namespace

ParsedLaunch parseLaunchCommandLine(int argc, char* argv[])
{
    ParsedLaunch parsed;
    optind = 0;
    opterr = 0;
    int id = 0;
    while ((id = getopt_long(argc, argv, ":", longOptions, nullptr)) != -1)
    {
        if (id == ':')
            throw LaunchUsageError(std::string("--") + nameOf(optopt) + " needs a value: it must be " +
                                   allowedFor(optopt));
        if (id == '?' && optopt >= OptData)
            throw LaunchUsageError(std::string("--") + nameOf(optopt) + " takes no value (see --help)");
        if (id == '?')
            throw LaunchUsageError("unknown or ambiguous option '" + std::string(argv[optind - 1]) +
                                   "' (see --help)");
        const std::string_view value = optarg != nullptr ? optarg : "";
        switch (id)
        {
        case OptHelp:
            return {LaunchCommand::Help, {}};
        case OptVersion:
            return {LaunchCommand::Version, {}};
        case OptListAudioDevices:
            return {LaunchCommand::ListAudioDevices, {}};
        case OptAudioDevice:
            if (value.empty())
                reject(id, value);
            parsed.options.audioDevice = std::string(value);
            break;
        case OptData:
            if (value.empty())
                reject(id, value);
            parsed.options.dataFolder = std::filesystem::path(value);
            break;
        case OptDataRoot:
            if (value.empty())
                reject(id, value);
            parsed.options.dataRoots.emplace_back(value);
            break;
        case OptUniverse:
            try
            {
                core::parseUniverse(value);
            }
            catch (const core::UniverseError& error)
            {
                throw LaunchUsageError("--universe: " + data::printableText(error.what()));
            }
            parsed.options.universe = std::string(value);
            break;
        case OptOscPort:
        {
            int port = 0;
            const auto [stop, error] = std::from_chars(value.data(), value.data() + value.size(), port);
            if (error != std::errc() || stop != value.data() + value.size() || port < 1 || port > 65535)
                reject(id, value);
            parsed.options.oscPort = port;
            break;
        }
        case OptOscListen:
            if (!isNumericAddress(std::string(value)))
                reject(id, value);
            parsed.options.oscListen = std::string(value);
            break;
        case OptConfig:
            parsed.options.start.configuration = parseInteger(id, value);
            break;
        case OptPosition:
            parsed.options.start.position = parseReal(id, value);
            break;
        case OptMaster:
            parsed.options.start.master = parseReal(id, value);
            break;
        case OptPeakWidth:
            parsed.options.start.peakWidth = parseReal(id, value);
            break;
        case OptBand:
            parsed.options.start.band = parseBand(value);
            break;
        case OptCrossfade:
            parsed.options.start.crossfade = parseInteger(id, value);
            break;
        case OptBufferFrames:
        {
            unsigned long frames = 0;
            if (!parseWhole(value, frames) || frames < audio::fewestFramesPerBuffer || frames > audio::framesPerBuffer)
                reject(id, value);
            parsed.options.bufferFrames = frames;
            break;
        }
        case OptPlay:
            parsed.options.start.play = true;
            break;
        case OptQuiet:
            parsed.options.quiet = true;
            break;
        case OptPresent:
            parsed.options.present = true;
            break;
        case OptHeadless:
            parsed.options.headless = true;
            break;
        default:
            break;
        }
    }
    if (optind < argc)
        throw LaunchUsageError("unexpected argument '" + std::string(argv[optind]) + "' (see --help)");
    if (parsed.options.headless && parsed.options.present)
        throw LaunchUsageError("--present shows a window, and --headless opens none: give one of them");
    if (parsed.options.universe && !parsed.options.dataFolder.empty())
        throw LaunchUsageError("--data and --universe each give the spectra to play: give one of them");
    return parsed;
}

} // namespace skyhum::app
