"""The textbook box (Omega_Lambda, f_b = Omega_b/Omega_m, Omega_k at h = 0.70)
and the axis its emulator works on: x = l * SCALE_REFERENCE / l_A, with l_A
the universe's acoustic scale through its curved space, on which the
acoustic peaks of every universe in the box nearly line up.

Nothing is divided out of the spectra: the primordial amplitude, tilt and
reionisation are the same for every universe of this box. The C++ library
(emulator/textbook_emulator.cpp) undoes exactly this."""
import numpy as np
from scipy.interpolate import CubicSpline

from acoustic_scale import acoustic_scale
import multipole_axis

# The box, in the order of the training data's columns: Omega_Lambda, f_b,
# Omega_k; and the least Omega_m = 1 - Omega_Lambda - Omega_k a user may ask
# for (the data reach 0.05, so the fit is held beyond that edge).
LOWER = np.array([0.0, 0.05, -0.2])
UPPER = np.array([0.9, 0.30, 0.2])
LEAST_MATTER = 0.1
HUBBLE = 0.70         # h of every universe in the box
RELATIVISTIC = 3.044  # N_ur

SCALE_REFERENCE = 300.0
FIRST_MULTIPOLE = multipole_axis.FIRST_MULTIPOLE
LAST_MULTIPOLE = multipole_axis.LAST_MULTIPOLE

# The acoustic scale runs from about 212 (closed, much matter) to 844 (open,
# little matter): the axis must reach from 2 * 300 / 844 to past
# 3000 * 300 / 212, with a stencil's margin.
GRID_FIRST = 0.6
GRID_LAST = 4300.0


def grid():
    return multipole_axis.grid(first=GRID_FIRST, last=GRID_LAST)


def densities(parameters):
    """omega_m, omega_b and omega_k (each Omega h^2) of one universe."""
    omega_lambda, baryon_fraction, omega_k = parameters
    omega_m = (1.0 - omega_lambda - omega_k) * HUBBLE * HUBBLE
    return omega_m, baryon_fraction * omega_m, omega_k * HUBBLE * HUBBLE


def scale_of(parameters):
    omega_m, omega_b, omega_k = densities(parameters)
    return acoustic_scale(omega_b, omega_m - omega_b, HUBBLE, RELATIVISTIC, omega_k)


def coordinates(parameters):
    """Where a universe sits for the interpolation across universes: ln omega_m
    and ln omega_b (which set the early universe: radiation driving,
    baryon loading, damping) and ln l_A (which projects it onto the sky)."""
    omega_m, omega_b, _ = densities(parameters)
    return np.array([np.log(omega_m), np.log(omega_b), np.log(scale_of(parameters))])


def on_grid(parameters, spectrum, nodes):
    """ln D_l (D_l from l = 2) at the grid's nodes, and which nodes the
    spectrum reaches (it ends at l = 3000, at another x for each universe).
    Below l = 2 the logarithm goes on along its slope there."""
    multipoles = np.arange(FIRST_MULTIPOLE, FIRST_MULTIPOLE + len(spectrum), dtype=float)
    node_multipoles = nodes * scale_of(parameters) / SCALE_REFERENCE
    reached = node_multipoles <= multipoles[-1] + 0.5
    spline = CubicSpline(multipoles, np.log(spectrum))
    values = np.full(len(nodes), np.nan)
    values[reached] = spline(np.maximum(node_multipoles[reached], multipoles[0]))
    below = node_multipoles < multipoles[0]
    values[below] += spline(multipoles[0], 1) * (node_multipoles[below] - multipoles[0])
    return values, reached


def from_grid(parameters, values, nodes):
    """D_l for l = 2..LAST_MULTIPOLE from ln D at the nodes."""
    multipoles = np.arange(FIRST_MULTIPOLE, LAST_MULTIPOLE + 1, dtype=float)
    x = multipoles * SCALE_REFERENCE / scale_of(parameters)
    return multipole_axis.lagrange(nodes, np.exp(values), x)
