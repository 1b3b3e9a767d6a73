// skyhum-render's command line; the input is its arguments, NUL apart.
#include "fuzz_input.h"

#include "tools/render_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace skyhum;
    fuzz::CommandLine line("skyhum-render", fuzz::textOf(data, size));
    try
    {
        render::parseCommandLine(line.argc(), line.argv.data());
    }
    catch (const render::UsageError&)
    {
    }
    return 0;
}
