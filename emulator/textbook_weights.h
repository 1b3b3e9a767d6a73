// The textbook emulator's weights: what its trainer
// (emulator/training/train_textbook.py) fitted, read from its file and
// checked. A value: copy it, share it, it never changes after loading.
//
// The axis x = l · scaleReference / l_A is cut into bands that overlap; each
// band holds ln D_l over its nodes as a mean plus components, and the
// components as radial functions r³ (plus a linear polynomial) of the
// distance from the universe to each of the band's training universes,
// which are the first `models` of one list.
#pragma once

#include "multipoles.h"
#include "weights_bytes.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace skyhum::emulator
{
// Where the file ships, beside the ΛCDM weights.
constexpr const char* shippedTextbookWeightsPath = "emulator/textbook_weights.bin";

// A universe's coordinates for the radial functions: ln ω_m, ln ω_b and
// ln l_A, each times its scale from the file.
constexpr std::size_t textbookCoordinateCount = 3;
// 1 and each coordinate.
constexpr std::size_t textbookPolynomialTerms = textbookCoordinateCount + 1;

struct TextbookBand
{
    std::size_t firstNode = 0;
    std::size_t nodeCount = 0;
    std::size_t models = 0;
    std::size_t components = 0;
    std::vector<double> blend;       // its share of each of its nodes
    std::vector<double> mean;        // one a node
    std::vector<double> basis;       // [component * nodeCount + node]
    std::vector<double> radial;      // [model * components + component]
    std::vector<double> polynomial;  // [term * components + component]
};

class TextbookWeights
{
public:
    // `origin` names the bytes in messages (usually the file's path).
    static TextbookWeights fromBytes(const std::vector<unsigned char>& bytes, const std::string& origin);
    static TextbookWeights fromFile(const std::filesystem::path& file);
    static TextbookWeights fromFirstFound(const std::vector<std::filesystem::path>& candidates);

    double scaleReference() const { return scaleReference_; }
    const std::vector<double>& coordinateScales() const { return coordinateScales_; }
    const std::vector<double>& nodes() const { return nodes_; }
    const std::vector<double>& centres() const { return centres_; }  // [model * 3 + coordinate], scaled
    std::size_t modelCount() const { return centres_.size() / textbookCoordinateCount; }
    const std::vector<TextbookBand>& bands() const { return bands_; }
    std::size_t mostBandNodes() const { return mostBandNodes_; }
    std::size_t mostComponents() const { return mostComponents_; }
    const std::vector<double>& stencilDenominators() const { return stencilDenominators_; }

private:
    TextbookWeights() = default;

    double scaleReference_ = 0.0;
    std::vector<double> coordinateScales_;
    std::vector<double> nodes_;
    std::vector<double> centres_;
    std::vector<TextbookBand> bands_;
    std::size_t mostBandNodes_ = 0;
    std::size_t mostComponents_ = 0;
    std::vector<double> stencilDenominators_;
};
} // namespace skyhum::emulator
