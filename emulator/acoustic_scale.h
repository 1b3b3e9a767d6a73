// The acoustic scale l_A = π D_M(z*) / r_s(z*) of a universe, flat or
// curved: the
// multipole spacing of its acoustic peaks, by which the emulator lines all
// spectra up. emulator/training/acoustic_scale.py computes the same numbers
// the same way; the two must agree to the last bits that matter, or every
// peak the emulator draws would shift.
#pragma once

namespace skyhum::emulator
{
// Hu & Sugiyama (1996), eq. E1: the redshift of last scattering.
double recombinationRedshift(double omegaB, double omegaM);

// omegaB, omegaCdm and omegaK are Ω h² (omegaK with CLASS's sign: > 0 is
// open); nUr counts massless neutrino species. A curvature of zero changes
// no bit of the flat result.
double acousticScale(double omegaB, double omegaCdm, double h, double nUr, double omegaK = 0.0);
} // namespace skyhum::emulator
