// The emulator's weights: what the trainer (emulator/training/train.py)
// fitted, read from its file and checked, plus the tables derived from them
// once so that computing a spectrum needs no allocation. A value: copy it,
// share it, it never changes after loading.
#pragma once

#include "multipoles.h"
#include "polynomial_terms.h"
#include "weights_bytes.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace skyhum::emulator
{
// The file ships beside the executables, in a folder of its own, and
// installed under share/skyhum/: this is its path relative to either.
constexpr const char* shippedWeightsPath = "emulator/tt_weights.bin";


class Weights
{
public:
    // `origin` names the bytes in messages (usually the file's path).
    static Weights fromBytes(const std::vector<unsigned char>& bytes, const std::string& origin);
    static Weights fromFile(const std::filesystem::path& file);
    // The first candidate that exists; WeightsError naming them all when
    // none does.
    static Weights fromFirstFound(const std::vector<std::filesystem::path>& candidates);

    std::size_t componentCount() const { return componentCount_; }
    std::size_t nodeCount() const { return nodes_.size(); }
    const PolynomialTerms& terms() const { return terms_; }

    double scaleReference() const { return scaleReference_; }  // x = l * scaleReference / l_A
    double pivot() const { return pivot_; }                    // of the tilt divided out
    double amplitudeReference() const { return amplitudeReference_; }  // ln10^10 A_s divided out from

    const std::vector<double>& nodes() const { return nodes_; }  // x, increasing
    const std::vector<double>& mean() const { return mean_; }    // one a node
    const std::vector<double>& basis() const { return basis_; }  // component-major: [component * nodes + node]
    const std::vector<double>& termCoefficients() const { return termCoefficients_; }  // [term * components + component]

    // 1 / Π_{j≠i} (x_{k+i} − x_{k+j}) for the four-node stencil starting at
    // node k, at [4 k + i].
    const std::vector<double>& stencilDenominators() const { return stencilDenominators_; }
    // ln x at each node.
    const std::vector<double>& logNodes() const { return logNodes_; }

private:
    Weights() = default;
    void deriveTables();

    std::size_t componentCount_ = 0;
    PolynomialTerms terms_;
    double scaleReference_ = 0.0;
    double pivot_ = 0.0;
    double amplitudeReference_ = 0.0;
    std::vector<double> nodes_;
    std::vector<double> mean_;
    std::vector<double> basis_;
    std::vector<double> termCoefficients_;
    std::vector<double> stencilDenominators_;
    std::vector<double> logNodes_;
};
} // namespace skyhum::emulator
