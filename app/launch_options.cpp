// Parsing Skyhum's command line with getopt_long.
#include "launch_options.h"

#include "core/controls.h"

#include <arpa/inet.h>
#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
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
    OptOscPort,
    OptOscListen,
    OptConfig,
    OptPosition,
    OptMaster,
    OptPeakWidth,
    OptBand,
    OptPlay,
    OptQuiet,
    OptPresent,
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
    {"osc-port", required_argument, nullptr, OptOscPort},
    {"osc-listen", required_argument, nullptr, OptOscListen},
    {rowOf(Control::Configuration).launchOption, required_argument, nullptr, OptConfig},
    {rowOf(Control::Position).launchOption, required_argument, nullptr, OptPosition},
    {rowOf(Control::Master).launchOption, required_argument, nullptr, OptMaster},
    {rowOf(Control::PeakWidth).launchOption, required_argument, nullptr, OptPeakWidth},
    {rowOf(Control::Band).launchOption, required_argument, nullptr, OptBand},
    {"play", no_argument, nullptr, OptPlay},
    {"quiet", no_argument, nullptr, OptQuiet},
    {"present", no_argument, nullptr, OptPresent},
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
    switch (id)
    {
    case OptConfig:
        return &rowOf(Control::Configuration);
    case OptPosition:
        return &rowOf(Control::Position);
    case OptMaster:
        return &rowOf(Control::Master);
    case OptPeakWidth:
        return &rowOf(Control::PeakWidth);
    case OptBand:
        return &rowOf(Control::Band);
    default:
        return nullptr;
    }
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
    case OptOscPort:
        return "a UDP port number from 1 to 65535";
    case OptOscListen:
        return "a numeric IPv4 or IPv6 address of this machine, such as 127.0.0.1";
    case OptAudioDevice:
        return "the name of an output device, as --list-audio-devices prints it";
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
        case OptPlay:
            parsed.options.start.play = true;
            break;
        case OptQuiet:
            parsed.options.quiet = true;
            break;
        case OptPresent:
            parsed.options.present = true;
            break;
        default:
            break;
        }
    }
    if (optind < argc)
        throw LaunchUsageError("unexpected argument '" + std::string(argv[optind]) + "' (see --help)");
    return parsed;
}

namespace
{
constexpr std::size_t helpColumn = 19; // where an option's words start, after two spaces
const std::string helpIndent(2 + helpColumn, ' ');

// "  --config N         " and what follows it.
std::string helpLine(const std::string& left, const std::string& words)
{
    std::string line = "  " + left;
    line.resize(std::max(line.size() + 1, 2 + helpColumn), ' ');
    return line + words + "\n";
}

std::string optionHelp(const core::ControlRow& row, const std::string& words)
{
    return helpLine(std::string("--") + row.launchOption + " " + row.valueName, words);
}

// The options that set where the controls start, from the table.
std::string startOptionsHelp()
{
    using core::numberText;
    using core::rangeText;
    const auto& configuration = rowOf(Control::Configuration);
    const auto& position = rowOf(Control::Position);
    const auto& master = rowOf(Control::Master);
    const auto& peakWidth = rowOf(Control::PeakWidth);
    const auto& band = rowOf(Control::Band);
    char wholePeaks[16];
    std::snprintf(wholePeaks, sizeof wholePeaks, "%.1f", peakWidth.inEffectAtStart);
    const std::string bandRange = numberText(band.minimum) + ":" + numberText(band.maximum);
    return optionHelp(configuration, std::string(configuration.words) + " " + rangeText(configuration) +
                                         " (default " + numberText(configuration.start) + ")") +
           optionHelp(position, std::string(position.words) + " " + rangeText(position) +
                                    " between the variants: 0 is variant 1 of") +
           helpIndent + "the panel, 1 variant 2, 2 variant 3 (default " + numberText(position.start) + ")\n" +
           optionHelp(master, std::string(master.words) + " " + rangeText(master) + " (default " +
                                  numberText(master.start) + ")") +
           optionHelp(peakWidth, std::string(peakWidth.words) + " " + rangeText(peakWidth) +
                                     " (default: whole peaks, " + wholePeaks + ")") +
           optionHelp(band, "the multipoles that sound, " + numberText(band.minimum) + " <= LO <= HI <= " +
                                numberText(band.maximum)) +
           helpIndent + "(default " + bandRange + ")\n";
}

std::string keyHelp(const core::ControlRow& row)
{
    using core::numberText;
    const std::string what = std::string("the ") + row.words;
    const std::string by = ", by " + numberText(row.keyStep);
    switch (row.keys)
    {
    case core::Keys::Digits:
        return helpLine(numberText(row.minimum) + " .. " + numberText(row.maximum), what);
    case core::Keys::LeftRight:
        return helpLine("Left, Right",
                        what + by + (row.fineKeyStep > 0.0 ? " (with Shift, by " + numberText(row.fineKeyStep) + ")" : ""));
    case core::Keys::UpDown:
        return helpLine("Up, Down", what + by);
    case core::Keys::None:
        break;
    }
    return {};
}

// The keys that move controls, from the table, in the order the help
// lists them.
std::string keysHelp()
{
    std::string text;
    for (const core::Keys keys : {core::Keys::Digits, core::Keys::LeftRight, core::Keys::UpDown})
        for (const core::ControlRow& row : core::controlTable)
            if (row.keys == keys)
                text += keyHelp(row);
    return text;
}
} // namespace

std::string launchHelpText()
{
    return R"(Usage: skyhum [options]

Plays the cosmic microwave background: the angular power spectra of fifteen
cosmological models as sound, multipole l at l Hz, with a window to choose
and blend the models and an OSC remote control.

Options:
  --data DIR         play the data set in DIR: fifteen spectra named
                     conf1_min.dat .. conf5_max.dat or listed in its
                     skyhum-data.json, each in the fixed-column layout, CLASS
                     or CAMB output, or a table of l and TT (default: CMB_Data
                     beside this executable, else ../share/skyhum/CMB_Data
                     from it, as installed). DIR may also name a shipped
                     set: "default", or "sky" (the Planck 2018 measured sky
                     beside models); a folder of that name wins. A set that
                     cannot be played is refused with one line naming the
                     file and the fault, and exit status 2.
  --data-root DIR    let the OSC remote control load data sets from folders
                     inside DIR (/skyhum/data); may be given more than once.
                     Shipped sets, and the folder of --data, may always be
                     loaded; any other folder is refused
  --osc-port N       UDP port of the OSC remote control (default 7770)
  --osc-listen ADDR  listen for OSC on this address only, for example
                     127.0.0.1 (default: every interface)
  --audio-device NAME  play through the output device NAME, as
                     --list-audio-devices prints it (default: the default
                     output, which is the sound server where one runs)
  --list-audio-devices  print the names of the output devices, one a
                     line, and exit

Where to start, for a show that must come back to a known state (each is
set through its slider once the window is up, as a hand would set it):
)" + startOptionsHelp() + R"(  --play             start the sound as soon as the window is up
  --quiet            leave the peak table out of standard output, so that
                     a show's log holds the OSC trace lines only
  --present          open in presentation view (F11 toggles it, Esc leaves)

  --help             print this help and exit
  --version          print the version and exit

Keys, when the window has the focus (they win over a focused control):
  Space              Play, or Stop while playing
)" + keysHelp() + R"(  Ctrl+O             open another data set
  Ctrl+Q             quit, as closing the window does
  F11                presentation view on or off (Esc leaves it)
  Tab                move the focus between the controls
)";
}

} // namespace skyhum::app
