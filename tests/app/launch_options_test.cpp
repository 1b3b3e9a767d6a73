// Skyhum's command line: accepted options give typed values, anything else
// one usage line.
#include "app/launch_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace skyhum::app;

namespace
{
ParsedLaunch parse(std::vector<std::string> args)
{
    args.insert(args.begin(), "skyhum");
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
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
}

TEST(LaunchOptions, AcceptedOptionsGiveTypedValues)
{
    const ParsedLaunch launch =
        parse({"--data", "/tmp/my set", "--osc-port=9000", "--osc-listen", "::1"});
    EXPECT_EQ(launch.command, LaunchCommand::Run);
    EXPECT_EQ(launch.options.dataFolder, "/tmp/my set");
    EXPECT_EQ(launch.options.oscPort, 9000);
    EXPECT_EQ(launch.options.oscListen, "::1");

    EXPECT_EQ(parse({"--osc-listen", "127.0.0.1"}).options.oscListen, "127.0.0.1");
    EXPECT_EQ(parse({"--osc-port", "1"}).options.oscPort, 1);
    EXPECT_EQ(parse({"--osc-port", "65535"}).options.oscPort, 65535);
    EXPECT_EQ(parse({"--data", "x", "--help"}).command, LaunchCommand::Help);
    EXPECT_EQ(parse({"--version"}).command, LaunchCommand::Version);
}

TEST(LaunchOptions, RejectedCommandLinesNameTheOption)
{
    const struct
    {
        std::vector<std::string> args;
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
        {{"--help=yes"}, "--help"},
        {{"--volume", "1"}, "--volume"},
        {{"stray"}, "stray"},
    };
    for (const auto& c : cases)
    {
        try
        {
            parse(c.args);
            ADD_FAILURE() << "accepted: " << c.args.front();
        }
        catch (const LaunchUsageError& error)
        {
            const std::string message = error.what();
            EXPECT_NE(message.find(c.named), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}
