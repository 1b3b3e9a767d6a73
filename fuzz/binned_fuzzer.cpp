// Binned spectra (l at bin centres, interpolated onto whole multipoles), in
// whichever text format the file's start is detected as, as a data set with
// "binned": true reads it.
#include "fuzz_input.h"

#include "data/cl_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace skyhum;
    const std::string_view bytes = fuzz::textOf(data, size);
    auto format = data::detectFormat(fuzz::headOf(bytes)).value_or(data::SpectrumFormat::Table);
    // The fixed-column layout has no bins; a set that says so is refused.
    if (format == data::SpectrumFormat::FixedColumn)
        format = data::SpectrumFormat::Table;
    fuzz::accepted([&] { return data::readSpectrum(format, bytes, "", true); });
    return 0;
}
