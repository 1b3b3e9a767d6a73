// Plain whitespace tables of l and TT: probe and reader.
#include "fuzz_input.h"

#include "data/cl_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace skyhum;
    const std::string_view bytes = fuzz::textOf(data, size);
    data::probeTable(fuzz::headOf(bytes));
    fuzz::accepted([&] { return data::readTable(bytes); });
    return 0;
}
