// The lensed TT spectrum D_l = l(l+1)C_l/2π, in μK², of any universe of the
// textbook box, for l = 2..3000, from its weights: each band of the axis
// x = l · scale / l_A gets its components from radial functions of where
// the universe sits (ln ω_m, ln ω_b, ln l_A), the bands are blended into
// ln D on the axis, and the axis is stretched back by the universe's own
// acoustic scale through its curved space.
#pragma once

#include "textbook_box.h"
#include "textbook_parameters.h"
#include "textbook_weights.h"

#include <vector>

namespace skyhum::emulator
{
// Computes spectra one after another with no allocation: the buffers live
// in the object. Holds its own copy of the weights.
class TextbookEmulator
{
public:
    explicit TextbookEmulator(TextbookWeights weights);

    // D_l for l = firstMultipole..lastMultipole at [l − firstMultipole];
    // valid until the next call. Throws OutsideBoxError outside the box.
    const std::vector<double>& spectrum(const TextbookParameters& parameters);

    const TextbookWeights& weights() const { return weights_; }

private:
    TextbookWeights weights_;
    std::vector<double> radial_;
    std::vector<double> components_;
    std::vector<double> bandValues_;
    std::vector<double> onAxis_;
    std::vector<double> spectrum_;
};
} // namespace skyhum::emulator
