// The three numbers that pick a universe of the textbook box: the axes of
// Skyhum's shipped set made continuous (Ω_Λ and the baryons' share of the
// matter) plus the curvature of space. Everything else is the shipped
// set's: h = 0.70, YHe = 0.245, τ = 0.054, A_s = 2.1·10⁻⁹, n_s = 0.965,
// N_ur = 3.044.
#pragma once

#include <array>
#include <cstddef>

namespace skyhum::emulator
{
constexpr std::size_t textbookParameterCount = 3;

// The fixed values of the box that the emulator's own computations need.
constexpr double textbookHubble = 0.70;        // h
constexpr double textbookRelativistic = 3.044;  // N_ur

// The defaults are the shipped model closest to ours (conf4_med).
struct TextbookParameters
{
    double omegaLambda = 0.7;     // the cosmological constant's share of the critical density
    double baryonFraction = 0.16; // f_b = Ω_b / Ω_m
    double omegaK = 0.0;          // curvature, CLASS's sign: > 0 open, < 0 closed

    // Ω_m = 1 − Ω_Λ − Ω_k: what is left for matter.
    double omegaM() const { return 1.0 - omegaLambda - omegaK; }

    // In the order above, which is the order of the training data's columns.
    std::array<double, textbookParameterCount> values() const { return {omegaLambda, baryonFraction, omegaK}; }
};

// Where each parameter stands in values(), for code that names one.
enum TextbookParameterIndex : std::size_t
{
    omegaLambdaIndex,
    baryonFractionIndex,
    omegaKIndex,
};

// The names a universe is written with, in the same order.
constexpr std::array<const char*, textbookParameterCount> textbookParameterNames = {"Omega_Lambda", "f_b",
                                                                                     "Omega_k"};
// How labels write each, in the same order.
constexpr std::array<const char*, textbookParameterCount> textbookParameterSymbols = {"Ω_Λ", "Ω_b/Ω_m", "Ω_k"};
constexpr const char* textbookMatterName = "Omega_m";
} // namespace skyhum::emulator
