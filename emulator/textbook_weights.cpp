// Reading the textbook emulator's weights file (its layout is in
// emulator/training/textbook_weights_file.py) and refusing, with one line,
// anything that is not exactly such a file.
#include "textbook_weights.h"

#include "axis_interpolation.h"
#include "textbook_box.h"

#include <cmath>
#include <cstdint>

namespace skyhum::emulator
{
namespace
{
constexpr char magic[] = "SKYHUMTB";
// The array counts the terminating zero, which the file does not hold: 9 − 1 = 8, the number of
// bytes openWeights compares.
constexpr std::size_t magicSize = sizeof(magic) - 1;
constexpr std::uint32_t formatVersion = 1;
// The format version, which openWeights reads, and the six counts that fromBytes reads after it,
// each a 4-byte integer.
constexpr std::size_t headerCounts = 7;
// One row of the band table holds first node, node count, models and components: 16 bytes a band.
constexpr std::size_t bandCounts = 4;
// Scale reference, h, N_ur, the box's lower and upper bounds, the least
// Ω_m, the coordinates' scales.
constexpr std::size_t constantCount = 3 + 2 * textbookParameterCount + 1 + textbookCoordinateCount;
// 8 + 4 · 7 = 36 bytes. The constants are not part of it, because they come after the band table,
// whose length depends on a count in this header.
constexpr std::size_t headerSize = magicSize + 4 * headerCounts;
// Far above what the trainer writes, low enough that a damaged count cannot
// ask for gigabytes before the size check catches it.
constexpr std::uint32_t maximumNodes = 100000;
constexpr std::uint32_t maximumModels = 100000;
constexpr std::uint32_t maximumBands = 256;
// With all the caps together the total stays near 5·10¹⁰ numbers, so the size computed from the
// counts cannot wrap round in 64 bits.
constexpr std::uint32_t maximumComponents = 1000;
// How closely the constants in the file must match the library's.
constexpr double constantMatch = 1e-12;
// How closely the bands' shares of a node must add up to one.
constexpr double blendMatch = 1e-9;

[[noreturn]] void refuse(const std::string& origin, const std::string& reason)
{
    refuseWeights(origin, reason);
}

// The tolerance is absolute up to 1 and relative above: a bound of 0 may differ by 10⁻¹², and
// 3.044 by about 3·10⁻¹². A NaN or an infinity in the file fails the comparison, so the constants
// checked here need no separate test for being finite.
bool matches(double inFile, double expected)
{
    return std::abs(inFile - expected) <= constantMatch * std::max(1.0, std::abs(expected));
}
} // namespace

// The reader checks no bounds itself, so the order matters: counts first, then room for the band
// table, then the exact size and the checksum, and only then the doubles. The values are judged
// once everything has been read.
TextbookWeights TextbookWeights::fromBytes(const std::vector<unsigned char>& bytes, const std::string& origin)
{
    ByteReader reader
        = openWeights(bytes, origin, {magic, formatVersion, "not a textbook emulator weights file", headerSize});
    const std::uint32_t coordinates = reader.u32();
    const std::uint32_t nodeCount = reader.u32();
    const std::uint32_t modelCount = reader.u32();
    const std::uint32_t bandCount = reader.u32();
    const std::uint32_t first = reader.u32();
    const std::uint32_t last = reader.u32();
    // An axis shorter than one stencil could not be interpolated, and fewer models than polynomial
    // terms could not determine the linear polynomial.
    if (coordinates != textbookCoordinateCount || nodeCount < stencilSize || nodeCount > maximumNodes
        || modelCount < textbookPolynomialTerms || modelCount > maximumModels || bandCount == 0
        || bandCount > maximumBands)
        refuse(origin, "its counts are inconsistent (damaged header)");
    requireMultipoles(origin, first, last);
    // The exact size is known only after the band table has been read, so this first makes sure
    // that the table itself is there. With 2 bands it ends at 36 + 32 = 68, and the file needs at
    // least 76 bytes.
    const std::size_t tableEnd = headerSize + 4 * bandCounts * std::size_t{bandCount};
    if (bytes.size() < tableEnd + weightsHashSize)
        refuse(origin, std::to_string(bytes.size()) + " bytes, too few for its " + std::to_string(bandCount)
                           + " bands (truncated)");

    TextbookWeights weights;
    weights.bands_.resize(bandCount);
    // Counts every double after the band table, starting with what all bands share: the constants,
    // the axis and the models' coordinates. The loop adds each band's own arrays.
    std::size_t doubles = constantCount + nodeCount + textbookCoordinateCount * std::size_t{modelCount};
    for (auto& band : weights.bands_)
    {
        band.firstNode = reader.u32();
        band.nodeCount = reader.u32();
        band.models = reader.u32();
        band.components = reader.u32();
        // A band must lie within the axis, since its nodes index the shared arrays from firstNode
        // on, and it cannot use more models than the common list of centres holds.
        if (band.nodeCount == 0 || band.firstNode + band.nodeCount > nodeCount
            || band.models < textbookPolynomialTerms || band.models > modelCount || band.components == 0
            || band.components > maximumComponents)
            refuse(origin, "its band table is inconsistent (damaged)");
        // Blend and mean take one number a node each; basis, radial and polynomial take one a
        // component for each node, model and term. For 10 nodes, 5 models and 2 components that is
        // 20 + 2 · (10 + 5 + 4) = 58.
        doubles += 2 * band.nodeCount + band.components * (band.nodeCount + band.models + textbookPolynomialTerms);
        // The largest sizes over all bands, so that one buffer can serve whichever band is being
        // computed.
        weights.mostBandNodes_ = std::max(weights.mostBandNodes_, band.nodeCount);
        weights.mostComponents_ = std::max(weights.mostComponents_, band.components);
    }
    const std::size_t expected = tableEnd + 8 * doubles + weightsHashSize;
    // From here on the buffer is known to hold exactly the doubles counted above, so none of the
    // reads below can run past its end.
    requireWhole(bytes, origin, expected);

    // These reads follow the file's layout; swapping two of them would shift values into the wrong
    // field without any error from the reader.
    weights.scaleReference_ = reader.f64();
    const double hubble = reader.f64();
    const double relativistic = reader.f64();
    const auto lower = reader.f64s(textbookParameterCount);
    const auto upper = reader.f64s(textbookParameterCount);
    const double leastMatter = reader.f64();
    weights.coordinateScales_ = reader.f64s(textbookCoordinateCount);
    weights.nodes_ = reader.f64s(nodeCount);
    weights.centres_ = reader.f64s(textbookCoordinateCount * std::size_t{modelCount});
    // Only noted here and refused further down, so that a file trained over another box is
    // reported as that first.
    bool finite = allFinite(weights.coordinateScales_) && allFinite(weights.nodes_) && allFinite(weights.centres_)
                  && std::isfinite(weights.scaleReference_);
    for (auto& band : weights.bands_)
    {
        band.blend = reader.f64s(band.nodeCount);
        band.mean = reader.f64s(band.nodeCount);
        band.basis = reader.f64s(band.components * band.nodeCount);
        band.radial = reader.f64s(band.models * band.components);
        band.polynomial = reader.f64s(textbookPolynomialTerms * band.components);
        finite = finite && allFinite(band.blend) && allFinite(band.mean) && allFinite(band.basis)
                 && allFinite(band.radial) && allFinite(band.polynomial);
    }

    for (std::size_t i = 0; i < textbookParameterCount; ++i)
        if (!matches(lower[i], textbookBox[i].lower) || !matches(upper[i], textbookBox[i].upper))
            refuse(origin, std::string("trained over another box (") + textbookParameterNames[i] + ")");
    if (!matches(leastMatter, textbookLeastMatter))
        refuse(origin, std::string("trained over another box (") + textbookMatterName + ")");
    if (!matches(hubble, textbookHubble) || !matches(relativistic, textbookRelativistic))
        refuse(origin, "trained for other universes (h or N_ur)");
    if (!finite)
        refuse(origin, "holds numbers that are not finite");
    if (!(weights.scaleReference_ > 0.0))
        refuse(origin, "its scale reference is not positive");
    for (double scale : weights.coordinateScales_)
        if (!(scale > 0.0))
            refuse(origin, "its coordinates' scales are not positive");
    // The first node is compared with 0 and each later one with its predecessor. Two equal nodes
    // would make a difference of zero in the stencil denominators.
    for (std::size_t i = 0; i < nodeCount; ++i)
        if (!(weights.nodes_[i] > (i == 0 ? 0.0 : weights.nodes_[i - 1])))
            refuse(origin, "its axis is not positive and increasing");
    // Every node shared out whole among the bands: else the spectrum would
    // dip or swell where one band hands over to the next.
    std::vector<double> shares(nodeCount, 0.0);
    // Adds up each node's shares over the bands that cover it: 0.3 from one and 0.7 from the next
    // give 1. A node that no band covers stays at 0 and is refused below. The index is in range
    // because the band table was checked.
    for (const auto& band : weights.bands_)
        for (std::size_t n = 0; n < band.nodeCount; ++n)
        {
            if (!(band.blend[n] >= 0.0 && band.blend[n] <= 1.0))
                refuse(origin, "a band's share of a node lies outside [0, 1]");
            shares[band.firstNode + n] += band.blend[n];
        }
    for (double share : shares)
        if (std::abs(share - 1.0) > blendMatch)
            refuse(origin, "its bands do not share every node out whole");

    // Must follow the check that the axis increases, since it divides by differences between
    // nodes. The qualified name is needed because the member function of the same name hides the
    // free one.
    weights.stencilDenominators_ = emulator::stencilDenominators(weights.nodes_);
    return weights;
}

TextbookWeights TextbookWeights::fromFile(const std::filesystem::path& file)
{
    return fromBytes(readWeightsFile(file), file.string());
}

// The choice depends on existence alone: a damaged file at the first place found is refused, and
// the later candidates are not tried in its stead.
TextbookWeights TextbookWeights::fromFirstFound(const std::vector<std::filesystem::path>& candidates)
{
    return fromFile(firstWeightsFound(candidates));
}
} // namespace skyhum::emulator
