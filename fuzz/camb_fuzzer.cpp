// CAMB's output: probe, and the reader with TT and with a column chosen by
// the manifest.
#include "fuzz_input.h"

#include "data/cl_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace skyhum;
    const std::string_view bytes = fuzz::textOf(data, size);
    data::probeCamb(fuzz::headOf(bytes));
    for (const char* column : {"", "EE"})
        if (!fuzz::accepted([&] { return data::readCamb(bytes, column); }))
            break;
    return 0;
}
