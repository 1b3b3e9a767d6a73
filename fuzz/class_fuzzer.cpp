// CLASS's output: probe, and the reader with TT and with a column chosen by
// the manifest.
#include "fuzz_input.h"

#include "data/cl_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace skyhum;
    const std::string_view bytes = fuzz::textOf(data, size);
    data::probeClass(bytes.substr(0, 8192));
    for (const char* column : {"", "EE"})
    {
        try
        {
            fuzz::checkSpectrum(data::readClass(bytes, column));
        }
        catch (const data::SpectrumError&)
        {
            break;
        }
    }
    return 0;
}
