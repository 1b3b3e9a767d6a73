// The fixed-column layout of the shipped sets: probe and reader.
#include "fuzz_input.h"

#include "data/cl_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace skyhum;
    const std::string_view bytes = fuzz::textOf(data, size);
    data::probeFixedColumn(fuzz::headOf(bytes));
    fuzz::accepted([&] { return data::readFixedColumn(bytes); });
    return 0;
}
