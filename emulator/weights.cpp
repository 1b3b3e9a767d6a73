// Reading the weights file (its layout is in emulator/training/weights_file.py)
// and refusing, with one line, anything that is not exactly such a file: the
// file comes from outside the program and may be truncated, damaged or
// something else altogether.
#include "weights.h"

#include "axis_interpolation.h"
#include "box.h"
#include "weights_bytes.h"

#include <cmath>
#include <cstdint>

namespace skyhum::emulator
{
namespace
{
constexpr char magic[] = "SKYHUMTT";
// Without the terminating zero, which the file does not hold: 8 bytes.
constexpr std::size_t magicSize = sizeof(magic) - 1;
constexpr std::uint32_t formatVersion = 1;
// The format version, read by openWeights, and the seven counts that fromBytes reads.
constexpr std::size_t headerCounts = 8;
// Scale reference, pivot and amplitude reference, stored as doubles right after the counts.
constexpr std::size_t headerConstants = 3;
// 8 + 4 · 8 + 8 · 3 = 64 bytes. The three constants are included here, so the count of doubles in
// fromBytes leaves them out.
constexpr std::size_t headerSize = magicSize + 4 * headerCounts + 8 * headerConstants;
constexpr std::size_t hashSize = weightsHashSize;
// Far above what the trainer writes, low enough that a damaged count cannot
// ask for gigabytes before the size check catches it.
constexpr std::uint32_t maximumDegree = 8;
constexpr std::uint32_t maximumNodes = 100000;
// How closely the box in the file must match the library's.
constexpr double boxMatch = 1e-12;

[[noreturn]] void refuse(const std::string& origin, const std::string& reason)
{
    refuseWeights(origin, reason);
}
} // namespace

// Nothing beyond the fixed header is read until the size and the checksum have been confirmed,
// because the reader does not check bounds. The derived tables come last, as they rely on a valid
// axis.
Weights Weights::fromBytes(const std::vector<unsigned char>& bytes, const std::string& origin)
{
    ByteReader reader = openWeights(bytes, origin, {magic, formatVersion, "not an emulator weights file", headerSize});
    const std::uint32_t parameters = reader.u32();
    const std::uint32_t degree = reader.u32();
    const std::uint32_t termCount = reader.u32();
    const std::uint32_t components = reader.u32();
    const std::uint32_t nodeCount = reader.u32();
    const std::uint32_t first = reader.u32();
    const std::uint32_t last = reader.u32();
    // The degree is tested before the term count is computed from it, so a damaged degree never
    // reaches that computation. Each component is a combination of the same terms, so more
    // components than terms could not be independent. Four nodes make one interpolation stencil.
    if (parameters != parameterCount || degree > maximumDegree
        || termCount != polynomialTermCount(parameterCount, degree) || components == 0 || components > termCount
        || nodeCount < 4 || nodeCount > maximumNodes)
        refuse(origin, "its counts are inconsistent (damaged header)");
    requireMultipoles(origin, first, last);
    // The box's two bounds for each parameter, then nodes and mean, the basis, and the
    // coefficients. Beyond the bounds, 10 nodes, 2 components and 6 terms would give 20 + 20 + 12
    // = 52. Widening to size_t before multiplying keeps the products from wrapping at 32 bits.
    const std::size_t doubles = 2 * parameterCount + 2 * std::size_t{nodeCount}
                                + std::size_t{components} * nodeCount + std::size_t{termCount} * components;
    const std::size_t expected = headerSize + 8 * doubles + hashSize;
    requireWhole(bytes, origin, expected);

    Weights weights;
    weights.componentCount_ = components;
    // The file stores only the degree and the number of terms, so the list is rebuilt here. Its
    // order has to be the one in which the coefficients were written, since their rows are indexed
    // by term.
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

    // The tolerance is purely relative, so a bound of 0 must match exactly. The negated comparison
    // also refuses a NaN.
    for (std::size_t i = 0; i < parameterCount; ++i)
        if (!(std::abs(lower[i] - box[i].lower) <= boxMatch * std::abs(box[i].lower)
              && std::abs(upper[i] - box[i].upper) <= boxMatch * std::abs(box[i].upper)))
            refuse(origin, std::string("trained over another box (") + parameterNames[i] + ")");
    // Scale reference and pivot must be above zero, while the amplitude reference is a logarithm
    // and may have either sign.
    const bool constantsUsable = std::isfinite(weights.scaleReference_) && weights.scaleReference_ > 0.0
                                 && std::isfinite(weights.pivot_) && weights.pivot_ > 0.0
                                 && std::isfinite(weights.amplitudeReference_);
    if (!constantsUsable || !allFinite(weights.nodes_) || !allFinite(weights.mean_) || !allFinite(weights.basis_)
        || !allFinite(weights.termCoefficients_))
        refuse(origin, "holds numbers that are not finite");
    // Strictly increasing from above 0: deriveTables divides by differences between nodes and
    // takes the logarithm of each.
    for (std::size_t i = 0; i < nodeCount; ++i)
        if (!(weights.nodes_[i] > (i == 0 ? 0.0 : weights.nodes_[i - 1])))
            refuse(origin, "its axis is not positive and increasing");
    weights.deriveTables();
    return weights;
}

Weights Weights::fromFile(const std::filesystem::path& file)
{
    return fromBytes(readWeightsFile(file), file.string());
}

// Takes the first candidate that is a file, even if its contents are then refused; later
// candidates do not stand in for it.
Weights Weights::fromFirstFound(const std::vector<std::filesystem::path>& candidates)
{
    return fromFile(firstWeightsFound(candidates));
}

// Call once nodes_ is filled and checked. Both tables depend on the nodes alone, so they stay
// valid as long as the axis does not change.
void Weights::deriveTables()
{
    stencilDenominators_ = emulator::stencilDenominators(nodes_);
    logNodes_.resize(nodes_.size());
    for (std::size_t k = 0; k < nodes_.size(); ++k)
        logNodes_[k] = std::log(nodes_[k]);
}
} // namespace skyhum::emulator
