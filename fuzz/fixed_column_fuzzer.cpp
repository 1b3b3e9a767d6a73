// The fixed-column layout of the shipped sets: probe and reader.
#include "fuzz_input.h"

#include "data/cl_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace skyhum;
    const std::string_view bytes = fuzz::textOf(data, size);
    data::probeFixedColumn(bytes.substr(0, 8192));
    try
    {
        fuzz::checkSpectrum(data::readFixedColumn(bytes));
    }
    catch (const data::SpectrumError&)
    {
    }
    return 0;
}
