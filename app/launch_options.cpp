// Parsing Skyhum's command line with getopt_long.
#include "launch_options.h"

#include <arpa/inet.h>
#include <getopt.h>

#include <charconv>
#include <string_view>

namespace skyhum::app
{
namespace
{
enum OptionId
{
    OptData = 256, // above every character getopt_long can return
    OptOscPort,
    OptOscListen,
    OptHelp,
    OptVersion,
};

const option longOptions[] = {
    {"data", required_argument, nullptr, OptData},
    {"osc-port", required_argument, nullptr, OptOscPort},
    {"osc-listen", required_argument, nullptr, OptOscListen},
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

const char* allowedFor(int id)
{
    switch (id)
    {
    case OptData:
        return "a folder holding a data set, or a shipped set's name";
    case OptOscPort:
        return "a UDP port number from 1 to 65535";
    case OptOscListen:
        return "a numeric IPv4 or IPv6 address of this machine, such as 127.0.0.1";
    default:
        return "";
    }
}

[[noreturn]] void reject(int id, std::string_view given)
{
    throw LaunchUsageError(std::string("--") + nameOf(id) + " must be " + allowedFor(id) + " (got '" +
                           std::string(given) + "')");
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
        case OptData:
            if (value.empty())
                reject(id, value);
            parsed.options.dataFolder = std::filesystem::path(value);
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
        default:
            break;
        }
    }
    if (optind < argc)
        throw LaunchUsageError("unexpected argument '" + std::string(argv[optind]) + "' (see --help)");
    return parsed;
}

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
  --osc-port N       UDP port of the OSC remote control (default 7770)
  --osc-listen ADDR  listen for OSC on this address only, for example
                     127.0.0.1 (default: every interface)
  --help             print this help and exit
  --version          print the version and exit
)";
}

} // namespace skyhum::app
