// Reading the weights file (its layout is in emulator/training/weights_file.py)
// and refusing, with one line, anything that is not exactly such a file: the
// file comes from outside the program and may be truncated, damaged or
// something else altogether.
#include "weights.h"

#include "box.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace skyhum::emulator
{
namespace
{
constexpr char magic[] = "SKYHUMTT";
constexpr std::size_t magicSize = sizeof(magic) - 1;
constexpr std::uint32_t formatVersion = 1;
constexpr std::size_t headerCounts = 8;
constexpr std::size_t headerConstants = 3;
constexpr std::size_t headerSize = magicSize + 4 * headerCounts + 8 * headerConstants;
constexpr std::size_t hashSize = 8;
// Far above what the trainer writes, low enough that a damaged count cannot
// ask for gigabytes before the size check catches it.
constexpr std::uint32_t maximumDegree = 8;
constexpr std::uint32_t maximumNodes = 100000;
constexpr std::uint64_t fnvOffset = 0xCBF29CE484222325ull;
constexpr std::uint64_t fnvPrime = 0x100000001B3ull;
// How closely the box in the file must match the library's.
constexpr double boxMatch = 1e-12;

std::uint64_t fnv1a(const unsigned char* data, std::size_t size)
{
    std::uint64_t hash = fnvOffset;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * fnvPrime;
    return hash;
}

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

[[noreturn]] void refuse(const std::string& origin, const std::string& reason)
{
    throw WeightsError("emulator weights " + origin + ": " + reason);
}

bool allFinite(const std::vector<double>& values)
{
    for (double value : values)
        if (!std::isfinite(value))
            return false;
    return true;
}
} // namespace

Weights Weights::fromBytes(const std::vector<unsigned char>& bytes, const std::string& origin)
{
    if (bytes.size() < headerSize + hashSize)
        refuse(origin, "too short to be a weights file (" + std::to_string(bytes.size()) + " bytes)");
    if (std::memcmp(bytes.data(), magic, magicSize) != 0)
        refuse(origin, "not an emulator weights file");
    ByteReader reader(bytes.data() + magicSize);
    const std::uint32_t version = reader.u32();
    if (version != formatVersion)
        refuse(origin, "format version " + std::to_string(version) + ", this program reads "
                           + std::to_string(formatVersion));
    const std::uint32_t parameters = reader.u32();
    const std::uint32_t degree = reader.u32();
    const std::uint32_t termCount = reader.u32();
    const std::uint32_t components = reader.u32();
    const std::uint32_t nodeCount = reader.u32();
    const std::uint32_t first = reader.u32();
    const std::uint32_t last = reader.u32();
    if (parameters != parameterCount || degree > maximumDegree
        || termCount != polynomialTermCount(parameterCount, degree) || components == 0 || components > termCount
        || nodeCount < 4 || nodeCount > maximumNodes)
        refuse(origin, "its counts are inconsistent (damaged header)");
    if (first != firstMultipole || last != lastMultipole)
        refuse(origin, "made for multipoles " + std::to_string(first) + ".." + std::to_string(last) + ", not "
                           + std::to_string(firstMultipole) + ".." + std::to_string(lastMultipole));
    const std::size_t doubles = 2 * parameterCount + 2 * std::size_t{nodeCount}
                                + std::size_t{components} * nodeCount + std::size_t{termCount} * components;
    const std::size_t expected = headerSize + 8 * doubles + hashSize;
    if (bytes.size() != expected)
        refuse(origin, std::to_string(bytes.size()) + " bytes where its header promises " + std::to_string(expected)
                           + (bytes.size() < expected ? " (truncated)" : ""));
    ByteReader hashReader(bytes.data() + expected - hashSize);
    if (hashReader.unsignedInteger(hashSize) != fnv1a(bytes.data(), expected - hashSize))
        refuse(origin, "its checksum does not match (damaged)");

    Weights weights;
    weights.componentCount_ = components;
    weights.terms_ = polynomialTerms(parameterCount, degree);
    weights.scaleReference_ = reader.f64();
    weights.pivot_ = reader.f64();
    weights.amplitudeReference_ = reader.f64();
    const auto lower = reader.f64s(parameterCount);
    const auto upper = reader.f64s(parameterCount);
    weights.nodes_ = reader.f64s(nodeCount);
    weights.mean_ = reader.f64s(nodeCount);
    weights.basis_ = reader.f64s(std::size_t{components} * nodeCount);
    weights.termCoefficients_ = reader.f64s(std::size_t{termCount} * components);

    for (std::size_t i = 0; i < parameterCount; ++i)
        if (!(std::abs(lower[i] - box[i].lower) <= boxMatch * std::abs(box[i].lower)
              && std::abs(upper[i] - box[i].upper) <= boxMatch * std::abs(box[i].upper)))
            refuse(origin, std::string("trained over another box (") + parameterNames[i] + ")");
    const bool constantsUsable = std::isfinite(weights.scaleReference_) && weights.scaleReference_ > 0.0
                                 && std::isfinite(weights.pivot_) && weights.pivot_ > 0.0
                                 && std::isfinite(weights.amplitudeReference_);
    if (!constantsUsable || !allFinite(weights.nodes_) || !allFinite(weights.mean_) || !allFinite(weights.basis_)
        || !allFinite(weights.termCoefficients_))
        refuse(origin, "holds numbers that are not finite");
    for (std::size_t i = 0; i < nodeCount; ++i)
        if (!(weights.nodes_[i] > (i == 0 ? 0.0 : weights.nodes_[i - 1])))
            refuse(origin, "its axis is not positive and increasing");
    weights.deriveTables();
    return weights;
}

Weights Weights::fromFile(const std::filesystem::path& file)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        refuse(file.string(), std::filesystem::exists(file, error) ? "is not a file" : "does not exist");
    std::vector<unsigned char> bytes;
    try
    {
        std::ifstream in(file, std::ios::binary);
        if (!in)
            refuse(file.string(), "cannot be opened");
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad())
            refuse(file.string(), "cannot be read");
    }
    catch (const std::ios_base::failure& failure)
    {
        refuse(file.string(), std::string("cannot be read: ") + failure.what());
    }
    return fromBytes(bytes, file.string());
}

Weights Weights::fromFirstFound(const std::vector<std::filesystem::path>& candidates)
{
    std::string tried;
    for (const auto& candidate : candidates)
    {
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error))
            return fromFile(candidate);
        tried += (tried.empty() ? "" : ", then ") + candidate.string();
    }
    throw WeightsError("emulator weights not found: tried " + (tried.empty() ? std::string("nowhere") : tried));
}

void Weights::deriveTables()
{
    const std::size_t stencils = nodes_.size() - 3;
    stencilDenominators_.resize(4 * stencils);
    for (std::size_t k = 0; k < stencils; ++k)
        for (std::size_t i = 0; i < 4; ++i)
        {
            double product = 1.0;
            for (std::size_t j = 0; j < 4; ++j)
                if (j != i)
                    product *= nodes_[k + i] - nodes_[k + j];
            stencilDenominators_[4 * k + i] = 1.0 / product;
        }
    logNodes_.resize(nodes_.size());
    for (std::size_t k = 0; k < nodes_.size(); ++k)
        logNodes_[k] = std::log(nodes_[k]);
}
} // namespace skyhum::emulator
