// The acoustic scale: Hu & Sugiyama's z*, and the sound horizon and the
// comoving distance to z* by Gauss-Legendre quadrature over t = sqrt(a),
// where both integrands are smooth; in curved space the distance is then
// made transverse.
#include "acoustic_scale.h"

#include <array>
#include <cmath>

namespace skyhum::emulator
{
namespace
{
// Photon density today, ω_γ = Ω_γ h², for T_cmb = 2.7255 K.
constexpr double omegaPhotons = 2.47282e-5;
// One massless neutrino species' energy density relative to the photons':
// 7/8 (4/11)^(4/3).
constexpr double neutrinoPerPhoton = 0.22710731766;
constexpr double pi = 3.14159265358979323846;
constexpr int quadratureNodes = 24;
constexpr int newtonIterations = 100;
constexpr double newtonStepLimit = 1e-15;

struct Quadrature
{
    std::array<double, quadratureNodes> nodes{};
    std::array<double, quadratureNodes> weights{};
};

struct LegendreValue
{
    double value;       // P_n(x)
    double derivative;  // P_n'(x)
};

LegendreValue legendre(double x)
{
    double previous = 1.0;
    double current = x;
    for (int k = 2; k <= quadratureNodes; ++k)
    {
        const double next = ((2 * k - 1) * x * current - (k - 1) * previous) / k;
        previous = current;
        current = next;
    }
    return {current, quadratureNodes * (x * current - previous) / (x * x - 1.0)};
}

// Nodes and weights on [-1, 1] by Newton's method on P_n, step for step as
// the trainer finds them.
Quadrature makeQuadrature()
{
    Quadrature rule;
    for (int i = 1; i <= quadratureNodes; ++i)
    {
        double x = std::cos(pi * (i - 0.25) / (quadratureNodes + 0.5));
        for (int iteration = 0; iteration < newtonIterations; ++iteration)
        {
            const auto p = legendre(x);
            const double step = p.value / p.derivative;
            x -= step;
            if (std::abs(step) < newtonStepLimit)
                break;
        }
        const double derivative = legendre(x).derivative;
        rule.nodes[i - 1] = x;
        rule.weights[i - 1] = 2.0 / ((1.0 - x * x) * derivative * derivative);
    }
    return rule;
}

const Quadrature& quadrature()
{
    static const Quadrature rule = makeQuadrature();
    return rule;
}
} // namespace

double recombinationRedshift(double omegaB, double omegaM)
{
    const double g1 = 0.0783 * std::pow(omegaB, -0.238) / (1.0 + 39.5 * std::pow(omegaB, 0.763));
    const double g2 = 0.560 / (1.0 + 21.1 * std::pow(omegaB, 1.81));
    return 1048.0 * (1.0 + 0.00124 * std::pow(omegaB, -0.738)) * (1.0 + g1 * std::pow(omegaM, g2));
}

double acousticScale(double omegaB, double omegaCdm, double h, double nUr, double omegaK)
{
    const double omegaM = omegaB + omegaCdm;
    const double omegaR = omegaPhotons * (1.0 + neutrinoPerPhoton * nUr);
    const double omegaLambda = h * h - omegaM - omegaR - omegaK;
    const double aStar = 1.0 / (1.0 + recombinationRedshift(omegaB, omegaM));
    const double baryonPhoton = 3.0 * omegaB / (4.0 * omegaPhotons);
    // a² E(a) with a = t².
    const auto a2e = [&](double t) {
        const double a = t * t;
        return std::sqrt(omegaM * a + omegaR + omegaK * a * a + omegaLambda * a * a * a * a);
    };
    const auto& rule = quadrature();

    const double tStar = std::sqrt(aStar);
    double soundHorizon = 0.0;
    double half = 0.5 * tStar;
    for (int i = 0; i < quadratureNodes; ++i)
    {
        const double t = half * (rule.nodes[i] + 1.0);
        const double soundSpeed = 1.0 / std::sqrt(3.0 * (1.0 + baryonPhoton * t * t));
        soundHorizon += rule.weights[i] * half * 2.0 * t * soundSpeed / a2e(t);
    }
    double distance = 0.0;
    half = 0.5 * (1.0 - tStar);
    const double middle = 0.5 * (1.0 + tStar);
    for (int i = 0; i < quadratureNodes; ++i)
    {
        const double t = middle + half * rule.nodes[i];
        distance += rule.weights[i] * half * 2.0 * t / a2e(t);
    }
    // The comoving distance becomes the transverse one: space's curvature
    // bends the rays between z* and us.
    if (omegaK > 0.0)
    {
        const double root = std::sqrt(omegaK);
        distance = std::sinh(root * distance) / root;
    }
    else if (omegaK < 0.0)
    {
        const double root = std::sqrt(-omegaK);
        distance = std::sin(root * distance) / root;
    }
    return pi * distance / soundHorizon;
}
} // namespace skyhum::emulator
