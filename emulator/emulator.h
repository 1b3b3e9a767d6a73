// The lensed TT spectrum D_l = l(l+1)C_l/2π, in μK², of any universe in the
// box, for l = 2..3000, from the weights: a polynomial in the parameters
// gives the spectrum's principal components on an axis where the acoustic
// peaks of all universes line up; the axis is then stretched back by the
// universe's own acoustic scale, and the amplitude, reionisation damping
// and tilt multiplied back in.
#pragma once

#include "box.h"
#include "parameters.h"
#include "weights.h"

#include <vector>

namespace skyhum::emulator
{
// T_cmb in μK: CLASS's dimensionless spectra times its square are in μK².
constexpr double cmbTemperatureMicroKelvin = 2.7255e6;

// Computes spectra one after another with no allocation: the buffers live
// in the object. Holds its own copy of the weights.
class Emulator
{
public:
    explicit Emulator(Weights weights);

    // D_l for l = firstMultipole..lastMultipole at [l − firstMultipole];
    // valid until the next call. Throws OutsideBoxError outside the box.
    const std::vector<double>& spectrum(const Parameters& parameters);

    const Weights& weights() const { return weights_; }

private:
    Weights weights_;
    std::vector<double> terms_;
    std::vector<double> components_;
    std::vector<double> onAxis_;
    std::vector<double> spectrum_;
};

// One spectrum, with buffers of its own: for a single call, since it
// allocates them. Throws
// OutsideBoxError outside the box.
std::vector<double> emulate(const Weights& weights, const Parameters& parameters);
} // namespace skyhum::emulator
