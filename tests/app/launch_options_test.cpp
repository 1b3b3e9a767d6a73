// Skyhum's command line: accepted options give typed values, anything else
// one usage line.
#include "app/launch_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace skyhum::app;
using skyhum::core::Control;

namespace
{
// Builds an argv such as main gets and hands it to the parser. The strings behind it die when this
// returns, so whatever the tests read from the result must not point into them.
ParsedLaunch parse(std::vector<std::string> args)
{
    // The program's name takes argv[0], so {"--config", "3"} becomes three arguments. It goes in
    // before any pointer is taken, because inserting moves the strings.
    args.insert(args.begin(), "skyhum");
    std::vector<char*> argv;
    // By reference, so that the pointers lead into args itself; those into a loop copy would
    // dangle after each turn.
    for (auto& arg : args)
        argv.push_back(arg.data());
    // The language promises main a null pointer at argv[argc], so the parser may rely on one here
    // too.
    argv.push_back(nullptr);
    // The count comes from args, not argv, which is one longer for its closing null.
    return parseLaunchCommandLine(static_cast<int>(args.size()), argv.data());
}
} // namespace

TEST(LaunchOptions, NoArgumentsKeepTheDefaults)
{
    const ParsedLaunch launch = parse({});
    EXPECT_EQ(launch.command, LaunchCommand::Run);
    EXPECT_TRUE(launch.options.dataFolder.empty());
    EXPECT_EQ(launch.options.oscPort, 7770);
    EXPECT_TRUE(launch.options.oscListen.empty());
    const StartSettings& start = launch.options.start;
    // Goes through the whole container instead of naming controls, so one added later is held to
    // the same rule.
    for (const auto& value : start.values)
        EXPECT_FALSE(value);
    EXPECT_FALSE(start.band);
    // The default is also the top of the accepted range: 1024 is taken and 1025 refused in the
    // tests below.
    EXPECT_EQ(launch.options.bufferFrames, 1024u);
    EXPECT_FALSE(start.play);
    EXPECT_FALSE(launch.options.quiet);
    EXPECT_FALSE(launch.options.present);
    EXPECT_TRUE(launch.options.audioDevice.empty());
}

TEST(LaunchOptions, AcceptedOptionsGiveTypedValues)
{
    // Mixes both ways of giving a value, as the next argument and after '='. No shell splits the
    // text here, so the space in the folder's name stays within one argument.
    const ParsedLaunch launch =
        parse({"--data", "/tmp/my set", "--osc-port=9000", "--osc-listen", "::1"});
    EXPECT_EQ(launch.command, LaunchCommand::Run);
    EXPECT_EQ(launch.options.dataFolder, "/tmp/my set");
    EXPECT_EQ(launch.options.oscPort, 9000);
    EXPECT_EQ(launch.options.oscListen, "::1");

    EXPECT_EQ(parse({"--osc-listen", "127.0.0.1"}).options.oscListen, "127.0.0.1");
    // Both ends of the port range; the refused cases hold the neighbours, 0 and 65536.
    EXPECT_EQ(parse({"--osc-port", "1"}).options.oscPort, 1);
    EXPECT_EQ(parse({"--osc-port", "65535"}).options.oscPort, 65535);
    // A valid option before --help does not keep the command at Run.
    EXPECT_EQ(parse({"--data", "x", "--help"}).command, LaunchCommand::Help);
    // The expected vector stands in parentheses because the macro would otherwise take the comma
    // inside its braces as the end of an argument.
    EXPECT_EQ(parse({"--data-root", "/srv/a", "--data-root=b"}).options.dataRoots,
              (std::vector<std::filesystem::path>{"/srv/a", "b"}))
        << "every root kept, in order";
    EXPECT_EQ(parse({"--version"}).command, LaunchCommand::Version);
    EXPECT_EQ(parse({"--buffer-frames", "64"}).options.bufferFrames, 64u);
    EXPECT_EQ(parse({"--buffer-frames=1024"}).options.bufferFrames, 1024u);
    EXPECT_EQ(parse({"--crossfade", "20"}).options.start[Control::Crossfade], 20);
}

// The device's name is taken whole, spaces and colons and all, as
// PortAudio's ALSA names have them; whether it exists is asked later.
TEST(LaunchOptions, TheAudioDeviceOptionsChooseOrListTheOutput)
{
    const std::string hardware = "HDA Intel PCH: ALC3246 Analog (hw:0,0)";
    EXPECT_EQ(parse({"--audio-device", hardware}).options.audioDevice, hardware);
    EXPECT_EQ(parse({"--audio-device=pulse"}).options.audioDevice, "pulse");
    EXPECT_EQ(parse({"--audio-device", "pulse", "--play"}).command, LaunchCommand::Run);
    EXPECT_EQ(parse({"--list-audio-devices"}).command, LaunchCommand::ListAudioDevices);
    // Listing wins over a device chosen on the same line, while choosing one alone leaves the
    // command at Run.
    EXPECT_EQ(parse({"--audio-device", "pulse", "--list-audio-devices"}).command, LaunchCommand::ListAudioDevices);
}

// A show's start: every control's value, Play, a quiet log, the projector.
TEST(LaunchOptions, AShowsStartGivesEveryControlsValue)
{
    const ParsedLaunch launch = parse({"--config", "3", "--position=1.5", "--master", "0.8", "--peak-width", "0.25",
                                       "--band", "100:2000", "--play", "--quiet", "--present"});
    const StartSettings& start = launch.options.start;
    EXPECT_EQ(start[Control::Configuration], 3);
    EXPECT_EQ(start[Control::Position], 1.5);
    // Compared exactly: the text and the literal round to the same double. A value passed through
    // float on the way would fail here, though 1.5 above would not show it.
    EXPECT_EQ(start[Control::Master], 0.8);
    EXPECT_EQ(start[Control::PeakWidth], 0.25);
    EXPECT_EQ(start.band, std::make_pair(100, 2000));
    EXPECT_TRUE(start.play);
    EXPECT_TRUE(launch.options.quiet);
    EXPECT_TRUE(launch.options.present);

    // The ends of every range are allowed.
    EXPECT_EQ(parse({"--config", "1"}).options.start[Control::Configuration], 1);
    EXPECT_EQ(parse({"--config", "5"}).options.start[Control::Configuration], 5);
    EXPECT_EQ(parse({"--position", "0"}).options.start[Control::Position], 0.0);
    EXPECT_EQ(parse({"--position", "2"}).options.start[Control::Position], 2.0);
    EXPECT_EQ(parse({"--master", "0"}).options.start[Control::Master], 0.0);
    EXPECT_EQ(parse({"--master", "1"}).options.start[Control::Master], 1.0);
    EXPECT_EQ(parse({"--peak-width", "0.01"}).options.start[Control::PeakWidth], 0.01);
    EXPECT_EQ(parse({"--band", "40:2999"}).options.start.band, std::make_pair(40, 2999));
    // A band may be a single multipole wide, so LO may equal HI; only LO above HI, as in 200:100,
    // is refused.
    EXPECT_EQ(parse({"--band", "300:300"}).options.start.band, std::make_pair(300, 300));
}

TEST(LaunchOptions, HelpListsEveryOption)
{
    const std::string help = launchHelpText();
    // Kept by hand: a new option is checked only once it is added here, with its placeholder
    // spelled as in the help.
    for (const char* option : {"--data DIR", "--data-root DIR", "--osc-port N", "--osc-listen ADDR", "--config N", "--position X",
                               "--master G", "--peak-width F", "--band LO:HI", "--play", "--quiet", "--present",
                               "--audio-device NAME", "--list-audio-devices", "--buffer-frames N", "--crossfade MS",
                               "--help", "--version"})
        EXPECT_NE(help.find(std::string("  ") + option + " "), std::string::npos) << option;
}

// Each case is one bad command line: a value out of range, of the wrong form or missing, a value
// given to a flag, an unknown name, or options that exclude each other. Numbers must be read to
// their end, so "77x" is refused and not taken as 77.
TEST(LaunchOptions, RejectedCommandLinesNameTheOption)
{
    const struct
    {
        std::vector<std::string> args;
        // Text the message must contain. Where it carries quotes, they pin the name as typed: a
        // message that spoke only of --list-audio-devices would satisfy --list but not '--list'.
        std::string named;
    } cases[] = {
        {{"--osc-port", "0"}, "--osc-port"},
        {{"--osc-port", "65536"}, "--osc-port"},
        {{"--osc-port", "77x"}, "--osc-port"},
        {{"--osc-port", ""}, "--osc-port"},
        {{"--osc-port"}, "--osc-port"},
        {{"--osc-listen", "localhost"}, "--osc-listen"},
        {{"--osc-listen", "127.0.0.1; rm -rf /"}, "--osc-listen"},
        {{"--data", ""}, "--data"},
        {{"--data-root", ""}, "--data-root"},
        {{"--data-root"}, "--data-root"},
        {{"--help=yes"}, "--help"},
        {{"--config", "0"}, "--config"},
        {{"--config", "6"}, "--config"},
        {{"--config", "2.5"}, "--config"},
        {{"--config", "three"}, "--config"},
        {{"--position", "2.001"}, "--position"},
        {{"--position", "-0.1"}, "--position"},
        {{"--position", "nan"}, "--position"},
        {{"--master", "1.01"}, "--master"},
        {{"--master", "inf"}, "--master"},
        {{"--master", "0,5"}, "--master"},
        {{"--master"}, "--master"},
        {{"--peak-width", "0"}, "--peak-width"},
        {{"--peak-width", "1.5"}, "--peak-width"},
        {{"--band", "30:100"}, "--band"},
        {{"--band", "100:3000"}, "--band"},
        {{"--band", "200:100"}, "--band"},
        {{"--band", "100"}, "--band"},
        {{"--band", "100:"}, "--band"},
        {{"--play=1"}, "--play"},
        {{"--quiet=yes"}, "--quiet"},
        {{"--audio-device", ""}, "--audio-device"},
        {{"--audio-device"}, "--audio-device"},
        {{"--list-audio-devices=yes"}, "--list-audio-devices"},
        {{"--buffer-frames", "63"}, "--buffer-frames"},
        {{"--buffer-frames", "1025"}, "--buffer-frames"},
        {{"--buffer-frames", "-128"}, "--buffer-frames"},
        {{"--buffer-frames", "128.0"}, "--buffer-frames"},
        {{"--crossfade", "-1"}, "--crossfade"},
        {{"--crossfade", "1001"}, "--crossfade"},
        {{"--volume", "1"}, "--volume"},
        {{"stray"}, "stray"},
        // Only full names: a beginning of one is no option, with its value
        // given apart or after '='.
        {{"--list"}, "'--list'"},
        {{"--osc-p", "9000"}, "'--osc-p'"},
        {{"--buffer=64"}, "'--buffer'"},
        {{"--data", "x", "--pla"}, "'--pla'"},
        // One universe has no configurations or variants to choose.
        {{"--universe", "omega_b=0.022", "--config", "3"}, "--config"},
        {{"--universe", "h=0.7", "--position", "1"}, "--position"},
        // The textbook box's refusals, the same way.
        {{"--universe", "Omega_Lambda=0.9 Omega_k=0.05"}, "--universe: 'Omega_Lambda=0.9' and 'Omega_k=0.05' leave"},
        {{"--universe", "Omega_m=0.3 h=0.7"}, "--universe: 'h=0.7' belongs to the ΛCDM box, 'Omega_m=0.3'"},
        {{"--universe", "Omega_k=0.1", "--config", "3"}, "--config"},
    };
    for (const auto& c : cases)
    {
        // The try stands inside the loop, so an accepted or badly worded case is reported and the
        // rest still run. Any other exception type leaves the loop and fails the test there.
        try
        {
            parse(c.args);
            // Reached only if nothing was thrown. parse worked on its own copy, so front() is
            // still the case's first argument and not the program's name; every case therefore
            // needs at least one.
            ADD_FAILURE() << "accepted: " << c.args.front();
        }
        catch (const LaunchUsageError& error)
        {
            const std::string message = error.what();
            EXPECT_NE(message.find(c.named), std::string::npos) << message;
            // The refusal has to fit one line, even where it quotes what was typed.
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}
