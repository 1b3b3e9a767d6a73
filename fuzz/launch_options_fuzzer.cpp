// The desktop program's command line; the input is its arguments, NUL apart.
#include "fuzz_input.h"

#include "app/launch_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace skyhum;
    fuzz::CommandLine line("skyhum", fuzz::textOf(data, size));
    try
    {
        const app::ParsedLaunch parsed = app::parseLaunchCommandLine(line.argc(), line.argv.data());
        if (parsed.options.oscPort < 0 || parsed.options.oscPort > 65535)
            std::abort();
    }
    catch (const app::LaunchUsageError&)
    {
    }
    return 0;
}
