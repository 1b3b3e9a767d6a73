"""The acoustic scale l_A = pi D_M(z*) / r_s(z*) of a LCDM universe, flat or
curved.

The emulator lines spectra up on a multipole axis divided by l_A, so the C++
library (emulator/acoustic_scale.cpp) computes it with the very same
formulas, constants and quadrature: any difference between the two would
shift every peak the emulator draws.
"""
import math

# Photon density today, omega_gamma = Omega_gamma h^2, for T_cmb = 2.7255 K.
OMEGA_PHOTONS = 2.47282e-5
# Energy density of one massless neutrino species relative to the photons:
# 7/8 (4/11)^(4/3).
NEUTRINO_PER_PHOTON = 0.22710731766
QUADRATURE_NODES = 24


def gauss_legendre(count):
    """Nodes and weights on [-1, 1], by Newton's method on P_count."""
    nodes, weights = [], []
    for i in range(1, count + 1):
        x = math.cos(math.pi * (i - 0.25) / (count + 0.5))
        for _ in range(100):
            p0, p1 = 1.0, x
            for k in range(2, count + 1):
                p0, p1 = p1, ((2 * k - 1) * x * p1 - (k - 1) * p0) / k
            derivative = count * (x * p1 - p0) / (x * x - 1.0)
            step = p1 / derivative
            x -= step
            if abs(step) < 1e-15:
                break
        p0, p1 = 1.0, x
        for k in range(2, count + 1):
            p0, p1 = p1, ((2 * k - 1) * x * p1 - (k - 1) * p0) / k
        derivative = count * (x * p1 - p0) / (x * x - 1.0)
        nodes.append(x)
        weights.append(2.0 / ((1.0 - x * x) * derivative * derivative))
    return nodes, weights


NODES, WEIGHTS = gauss_legendre(QUADRATURE_NODES)


def recombination_redshift(omega_b, omega_m):
    """z* of Hu & Sugiyama (1996), their eq. E1."""
    g1 = 0.0783 * omega_b ** -0.238 / (1.0 + 39.5 * omega_b ** 0.763)
    g2 = 0.560 / (1.0 + 21.1 * omega_b ** 1.81)
    return 1048.0 * (1.0 + 0.00124 * omega_b ** -0.738) * (1.0 + g1 * omega_m ** g2)


def acoustic_scale(omega_b, omega_cdm, h, n_ur, omega_k=0.0):
    """omega_k = Omega_k h^2, CLASS's sign (> 0 open). Adding a curvature of
    zero changes no bit of the flat result."""
    omega_m = omega_b + omega_cdm
    omega_r = OMEGA_PHOTONS * (1.0 + NEUTRINO_PER_PHOTON * n_ur)
    omega_lambda = h * h - omega_m - omega_r - omega_k
    a_star = 1.0 / (1.0 + recombination_redshift(omega_b, omega_m))
    baryon_photon = 3.0 * omega_b / (4.0 * OMEGA_PHOTONS)

    # Both integrals run over t = sqrt(a), where a^2 H(a) is smooth:
    # a^2 E(a) = sqrt(omega_m a + omega_r + omega_k a^2 + omega_lambda a^4).
    def a2e(t):
        a = t * t
        return math.sqrt(omega_m * a + omega_r + omega_k * a * a + omega_lambda * a * a * a * a)

    t_star = math.sqrt(a_star)
    sound_horizon = 0.0
    half = 0.5 * t_star
    for node, weight in zip(NODES, WEIGHTS):
        t = half * (node + 1.0)
        sound_speed = 1.0 / math.sqrt(3.0 * (1.0 + baryon_photon * t * t))
        sound_horizon += weight * half * 2.0 * t * sound_speed / a2e(t)
    distance = 0.0
    half = 0.5 * (1.0 - t_star)
    middle = 0.5 * (1.0 + t_star)
    for node, weight in zip(NODES, WEIGHTS):
        t = middle + half * node
        distance += weight * half * 2.0 * t / a2e(t)
    # The comoving distance becomes the transverse one: space's curvature
    # bends the rays between z* and us.
    if omega_k > 0.0:
        root = math.sqrt(omega_k)
        distance = math.sinh(root * distance) / root
    elif omega_k < 0.0:
        root = math.sqrt(-omega_k)
        distance = math.sin(root * distance) / root
    return math.pi * distance / sound_horizon
