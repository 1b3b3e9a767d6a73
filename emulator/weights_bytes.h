// What every emulator weights file shares: the one-line refusal, the
// little-endian numbers, the FNV-1a checksum sealing the file, reading it
// whole and finding the first of its candidate places. The files come from
// outside the program and may be truncated, damaged or something else
// altogether; each kind of file checks its own layout with these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace skyhum::emulator
{
// A weights file that cannot be used: missing, unreadable, not one, damaged
// or inconsistent. The message is one line and names the file.
class WeightsError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void refuseWeights(const std::string& origin, const std::string& reason);

constexpr std::size_t weightsHashSize = 8;

// Whether the last weightsHashSize bytes are the FNV-1a hash of all before.
bool sealIntact(const std::vector<unsigned char>& bytes);

bool allFinite(const std::vector<double>& values);

// The whole file; WeightsError when it is missing, not a file or unreadable.
std::vector<unsigned char> readWeightsFile(const std::filesystem::path& file);

// The first candidate that is a file; WeightsError naming them all when
// none is.
std::filesystem::path firstWeightsFound(const std::vector<std::filesystem::path>& candidates);

// Little-endian numbers from a byte buffer whose size was checked before.
class ByteReader
{
public:
    explicit ByteReader(const unsigned char* data) : data_(data) {}

    std::uint64_t unsignedInteger(std::size_t size)
    {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i)
            value |= std::uint64_t{data_[offset_ + i]} << (8 * i);
        offset_ += size;
        return value;
    }
    std::uint32_t u32() { return static_cast<std::uint32_t>(unsignedInteger(4)); }
    double f64()
    {
        const std::uint64_t bits = unsignedInteger(8);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    std::vector<double> f64s(std::size_t count)
    {
        std::vector<double> values(count);
        for (auto& value : values)
            value = f64();
        return values;
    }

private:
    const unsigned char* data_;
    std::size_t offset_ = 0;
};

// What each kind of weights file opens with: 8 bytes naming the kind, then
// its format version.
struct WeightsKind
{
    const char* magic;           // 8 characters
    std::uint32_t version;
    const char* notOneMessage;   // the refusal when the magic is another
    std::size_t headerSize;      // its fixed header, magic included
};

// Refuses bytes too short for the kind's header and a seal, of another
// kind or another version; the reader is then just past the version.
ByteReader openWeights(const std::vector<unsigned char>& bytes, const std::string& origin, const WeightsKind& kind);

// Refuses a file made for other multipoles than the emulators compute.
void requireMultipoles(const std::string& origin, std::uint32_t first, std::uint32_t last);

// Refuses bytes of another size than `expected`, or whose seal is broken.
void requireWhole(const std::vector<unsigned char>& bytes, const std::string& origin, std::size_t expected);
} // namespace skyhum::emulator
