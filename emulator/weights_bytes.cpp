// The checks and reads every weights file shares.
#include "weights_bytes.h"

#include "multipoles.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace skyhum::emulator
{
namespace
{
// The standard starting value and prime of the 64-bit FNV hash; changing either would make every
// existing file fail its checksum.
constexpr std::uint64_t fnvOffset = 0xCBF29CE484222325ull;
constexpr std::uint64_t fnvPrime = 0x100000001B3ull;

// Each byte is mixed in by XOR before the multiplication, which is what makes it FNV-1a rather
// than FNV-1. The product wraps modulo 2⁶⁴ by design, and an empty input gives the starting value.
std::uint64_t fnv1a(const unsigned char* data, std::size_t size)
{
    std::uint64_t hash = fnvOffset;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * fnvPrime;
    return hash;
}
} // namespace

void refuseWeights(const std::string& origin, const std::string& reason)
{
    throw WeightsError("emulator weights " + origin + ": " + reason);
}

bool sealIntact(const std::vector<unsigned char>& bytes)
{
    // Without this the unsigned subtraction below would wrap to a huge length.
    if (bytes.size() < weightsHashSize)
        return false;
    const std::size_t body = bytes.size() - weightsHashSize;
    // The reader starts at the seal, so its offset counts from there; the hash covers only the
    // bytes before it.
    ByteReader hashReader(bytes.data() + body);
    return hashReader.unsignedInteger(weightsHashSize) == fnv1a(bytes.data(), body);
}

// An empty list counts as finite. Infinities are refused as well as NaN.
bool allFinite(const std::vector<double>& values)
{
    for (double value : values)
        if (!std::isfinite(value))
            return false;
    return true;
}

// The returned reader points into `bytes` and does not copy them, so the buffer must outlive it.
ByteReader openWeights(const std::vector<unsigned char>& bytes, const std::string& origin, const WeightsKind& kind)
{
    constexpr std::size_t magicSize = 8;
    // Guarantees that the caller can read its whole fixed header without further size checks;
    // anything of variable length still needs its own.
    if (bytes.size() < kind.headerSize + weightsHashSize)
        refuseWeights(origin, "too short to be a weights file (" + std::to_string(bytes.size()) + " bytes)");
    // Tested before the version, so that a file of another kind is named as such and not reported
    // as having an odd version number.
    if (std::memcmp(bytes.data(), kind.magic, magicSize) != 0)
        refuseWeights(origin, kind.notOneMessage);
    ByteReader reader(bytes.data() + magicSize);
    const std::uint32_t version = reader.u32();
    if (version != kind.version)
        refuseWeights(origin, "format version " + std::to_string(version) + ", this program reads "
                                  + std::to_string(kind.version));
    return reader;
}

void requireMultipoles(const std::string& origin, std::uint32_t first, std::uint32_t last)
{
    if (first != firstMultipole || last != lastMultipole)
        refuseWeights(origin, "made for multipoles " + std::to_string(first) + ".." + std::to_string(last)
                                  + ", not " + std::to_string(firstMultipole) + ".." + std::to_string(lastMultipole));
}

// The size comes first because a cut file would fail the checksum too, and "truncated" tells the
// user more than "damaged". A file that is too long is also refused.
void requireWhole(const std::vector<unsigned char>& bytes, const std::string& origin, std::size_t expected)
{
    if (bytes.size() != expected)
        refuseWeights(origin, std::to_string(bytes.size()) + " bytes where its header promises "
                                  + std::to_string(expected) + (bytes.size() < expected ? " (truncated)" : ""));
    if (!sealIntact(bytes))
        refuseWeights(origin, "its checksum does not match (damaged)");
}

std::vector<unsigned char> readWeightsFile(const std::filesystem::path& file)
{
    // With an error code the filesystem queries return false instead of throwing, so a failure
    // here still ends in a WeightsError.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        refuseWeights(file.string(), std::filesystem::exists(file, error) ? "is not a file" : "does not exist");
    std::vector<unsigned char> bytes;
    // Stream exceptions are turned into the same one-line refusal. A WeightsError thrown inside
    // the block is not a stream failure and passes the handler unchanged.
    try
    {
        std::ifstream in(file, std::ios::binary);
        if (!in)
            refuseWeights(file.string(), "cannot be opened");
        // Stream-buffer iterators take the raw bytes; formatted reading would skip those that look
        // like white space.
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad())
            refuseWeights(file.string(), "cannot be read");
    }
    catch (const std::ios_base::failure& failure)
    {
        refuseWeights(file.string(), std::string("cannot be read: ") + failure.what());
    }
    return bytes;
}

// Looks at the candidates in order and does not open them. An empty list ends in the message
// "tried nowhere".
std::filesystem::path firstWeightsFound(const std::vector<std::filesystem::path>& candidates)
{
    std::string tried;
    for (const auto& candidate : candidates)
    {
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate;
        // Builds the list for the message, such as "a, then b"; directories and places that cannot
        // be queried are listed like missing files.
        tried += (tried.empty() ? "" : ", then ") + candidate.string();
    }
    throw WeightsError("emulator weights not found: tried " + (tried.empty() ? std::string("nowhere") : tried));
}
} // namespace skyhum::emulator
