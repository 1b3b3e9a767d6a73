// The manifest's JSON, as readManifest hands its text over.
#include "fuzz_input.h"

#include "data/manifest.h"

// Parses the input as a manifest and aborts when an accepted one's closest model, or a refusal's
// line number, is out of range.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace skyhum;
    try
    {
        const data::Manifest manifest = data::parseManifest(std::string(fuzz::textOf(data, size)));
        // -1 to 14 pass; 15 aborts.
        if (manifest.closestModel < -1 || manifest.closestModel >= 15)
            std::abort();
    }
    catch (const data::ManifestError& error)
    {
        if (error.line() < 0)
            std::abort();
    }
    return 0;
}
