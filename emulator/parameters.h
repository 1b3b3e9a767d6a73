// The seven numbers that pick a flat ΛCDM universe for the emulator, in the
// names and units CLASS gives them.
#pragma once

#include <array>
#include <cstddef>

namespace skyhum::emulator
{
constexpr std::size_t parameterCount = 7;

// The defaults are the Planck 2018 best fit (TT,TE,EE+lowE+lensing) with
// N_eff = 3.044, which lies inside the box.
struct Parameters
{
    double omegaB = 0.02237;     // Ω_b h²
    double omegaCdm = 0.1200;    // Ω_cdm h²
    double h = 0.6736;           // H0 / (100 km/s/Mpc)
    double nS = 0.9649;          // scalar spectral index
    double lnAs = 3.044;         // ln(10¹⁰ A_s)
    double tauReio = 0.0544;     // optical depth to reionisation
    double nUr = 3.044;          // ultra-relativistic species (N_eff: no massive neutrinos)

    // In the order above, which is the order of the training data's columns.
    std::array<double, parameterCount> values() const { return {omegaB, omegaCdm, h, nS, lnAs, tauReio, nUr}; }
};

// Where each parameter stands in values(), for code that names one.
enum ParameterIndex : std::size_t
{
    omegaBIndex,
    omegaCdmIndex,
    hIndex,
    nSIndex,
    lnAsIndex,
    tauReioIndex,
    nUrIndex,
};

// The CLASS names, in the same order.
constexpr std::array<const char*, parameterCount> parameterNames = {
    "omega_b", "omega_cdm", "h", "n_s", "ln10^{10}A_s", "tau_reio", "N_ur"};
// How labels write each, in the same order: N_ur as N_eff, since without
// massive neutrinos the two are one number.
constexpr std::array<const char*, parameterCount> parameterSymbols = {
    "ω_b", "ω_cdm", "h", "n_s", "ln10¹⁰A_s", "τ", "N_eff"};
} // namespace skyhum::emulator
