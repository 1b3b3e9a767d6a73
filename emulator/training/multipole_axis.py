"""The axis the emulator works on: x = l * SCALE_REFERENCE / l_A, on which the
acoustic peaks of every universe in the box fall at the same place, and what
is divided out of a spectrum before it goes on that axis.

The C++ library (emulator/emulator.cpp) undoes exactly this, with the same
constants, which travel in the weights file."""
import numpy as np
from scipy.interpolate import CubicSpline

from acoustic_scale import acoustic_scale

SCALE_REFERENCE = 300.0  # the l_A that the axis is drawn for: x = l there
PIVOT = 700.0            # the tilt (l / PIVOT)^(n_s - 1) is divided out about here
AMPLITUDE_REFERENCE = 3.0  # ln10^10 A_s divided out relative to this
FIRST_MULTIPOLE = 2
LAST_MULTIPOLE = 3000

# Grid nodes are evenly spaced in u = x + GRID_BEND ln x: about GRID_STEP
# apart at high l, where the peaks are, and closer at low l, where a few
# multipoles already span a large part of the spectrum's shape.
GRID_FIRST = 1.6    # below 2 * 300 / l_A for the largest l_A in the box (360.3)
GRID_LAST = 3480.0  # past 3000 * 300 / l_A for the smallest (259.6), with a stencil's margin
GRID_STEP = 3.0
GRID_BEND = 40.0


def grid(first=GRID_FIRST, last=GRID_LAST, step=GRID_STEP, bend=GRID_BEND):
    u_first = first + bend * np.log(first)
    u_last = last + bend * np.log(last)
    count = int(np.ceil((u_last - u_first) / step)) + 1
    u = np.linspace(u_first, u_last, count)
    # Newton's method on v = ln x, from above: u(v) is convex there, so it
    # converges without overshooting.
    v = np.full(count, np.log(last) + 1.0)
    for _ in range(100):
        v -= (np.exp(v) + bend * v - u) / (np.exp(v) + bend)
    nodes = np.exp(v)
    nodes[0], nodes[-1] = first, last
    return nodes


def axis_scale(parameters):
    """x / l for one model: SCALE_REFERENCE / l_A."""
    omega_b, omega_cdm, h, _, _, _, n_ur = parameters
    return SCALE_REFERENCE / acoustic_scale(omega_b, omega_cdm, h, n_ur)


def divided_out(parameters, multipoles):
    """ln of what the spectrum is divided by: A_s e^(-2 tau) (l / PIVOT)^(n_s - 1)."""
    n_s, ln_amplitude, tau = parameters[3], parameters[4], parameters[5]
    return (ln_amplitude - AMPLITUDE_REFERENCE) - 2.0 * tau + (n_s - 1.0) * np.log(multipoles / PIVOT)


def on_grid(parameters, spectrum, nodes):
    """The divided, logged spectrum (l = 2, 3, ...) at the grid's nodes, and
    which nodes its multipoles reach (a model's spectrum ends at its last l,
    which lies at a different x for each model)."""
    scale = axis_scale(parameters)
    multipoles = np.arange(FIRST_MULTIPOLE, FIRST_MULTIPOLE + len(spectrum), dtype=float)
    values = np.log(spectrum) - divided_out(parameters, multipoles)
    node_multipoles = nodes / scale
    reached = (node_multipoles >= multipoles[0] - 0.5) & (node_multipoles <= multipoles[-1] + 0.5)
    return CubicSpline(multipoles, values)(node_multipoles), reached


def stencil_start(nodes, x):
    """First of the four nodes that interpolate at x: two below it, two above."""
    above = np.searchsorted(nodes, x)
    return np.clip(above - 2, 0, len(nodes) - 4)


def from_grid(parameters, values, nodes):
    """l(l+1)C_l/2pi for l = 2..LAST_MULTIPOLE from values at the nodes: the
    amplitude, damping and tilt put back and the exponential taken at the
    nodes, then four-point Lagrange interpolation in x. Taking the
    exponential at the nodes rather than at the multipoles costs a third
    as many, and the spectrum is as smooth as its logarithm on this grid."""
    scale = axis_scale(parameters)
    at_nodes = np.exp(values + divided_out(parameters, nodes / scale))
    multipoles = np.arange(FIRST_MULTIPOLE, LAST_MULTIPOLE + 1, dtype=float)
    return lagrange(nodes, at_nodes, multipoles * scale)


def lagrange(nodes, at_nodes, x):
    """Four-point Lagrange interpolation at each x of values at the nodes."""
    start = stencil_start(nodes, x)
    stencil = start[:, None] + np.arange(4)
    stencil_x, stencil_y = nodes[stencil], at_nodes[stencil]
    result = np.zeros(len(x))
    for i in range(4):
        weight = np.ones(len(x))
        for j in range(4):
            if j != i:
                weight *= (x - stencil_x[:, j]) / (stencil_x[:, i] - stencil_x[:, j])
        result += weight * stencil_y[:, i]
    return result
