// The knobs of the universe view, declared once: the ΛCDM box's seven and
// the textbook box's three, what each turns, in symbols and words, its unit
// and range, the steps its keys and mouse take, and its OSC address. The view, the remote control, the cue files' sweeps
// and the movie's captions all read this table, so that a knob cannot mean
// one thing on screen and another over the network.
//
// A knob's value is written as a person reads it: A_s in units of 1e-9
// rather than ln(10¹⁰ A_s) as the emulator takes it. Everything else is in
// CLASS's own unit. The range is its emulator's box, in the knob's unit; the
// textbook box's Ω_Λ and Ω_k also stop where they would leave Ω_m below its
// least.
#pragma once

#include "universe_description.h"
#include "universe_point.h"

#include "emulator/parameters.h"
#include "emulator/textbook_parameters.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace skyhum::core
{
struct UniverseKnob
{
    // Its name in OSC addresses and cue files: "omega_b".
    const char* name;
    // How the view and the captions write it: "ω_b".
    const char* symbol;
    // What it is, in words: "baryon density".
    const char* words;
    // What its value is counted in, after the number; empty when it is a
    // pure number.
    const char* unit;
    // The address it listens on: "/skyhum/universe/omega_b".
    const char* oscAddress;
    // A key's or a mouse wheel's step; Shift takes a tenth of it.
    double step;
    // Digits after the point when the view and the captions write it.
    int decimals;
    // The box whose universes it turns.
    UniverseBox box;
    // Which of that box's parameters: its index in Parameters::values() or
    // TextbookParameters::values().
    std::size_t parameter;
};

constexpr std::size_t lambdaCdmKnobCount = emulator::parameterCount;
constexpr std::size_t textbookKnobCount = emulator::textbookParameterCount;
constexpr std::size_t universeKnobCount = lambdaCdmKnobCount + textbookKnobCount;

// A box's knobs: rows first..first + count − 1 of the table.
struct BoxKnobs
{
    std::size_t first;
    std::size_t count;
};

constexpr BoxKnobs knobsOf(UniverseBox box)
{
    return box == UniverseBox::lambdaCdm ? BoxKnobs{0, lambdaCdmKnobCount}
                                         : BoxKnobs{lambdaCdmKnobCount, textbookKnobCount};
}

// While a universe plays on its own, every change of its loop fades over
// this long (120 frames), so that a knob turned fast does not crackle.
constexpr double knobCrossfadeMilliseconds = 20.0;

// The ΛCDM box's seven first, in the order of emulator::Parameters::values(),
// which the /skyhum/universe reply keeps. Names and symbols are the
// emulator's, but for A_s, written as people write it, and N_ur, called by
// its symbol N_eff. Then the textbook box's three in the order a class turns
// them, space's shares first (Ω_Λ, Ω_k), then the baryons' (not the order of
// TextbookParameters::values()).
inline constexpr std::array<UniverseKnob, universeKnobCount> universeKnobTable{{
    {emulator::parameterNames[emulator::omegaBIndex], emulator::parameterSymbols[emulator::omegaBIndex],
     "baryon density, Ω_b h²", "", "/skyhum/universe/omega_b", 0.0005, 5, UniverseBox::lambdaCdm,
     emulator::omegaBIndex},
    {emulator::parameterNames[emulator::omegaCdmIndex], emulator::parameterSymbols[emulator::omegaCdmIndex],
     "cold dark matter density, Ω_cdm h²", "", "/skyhum/universe/omega_cdm", 0.002, 4, UniverseBox::lambdaCdm,
     emulator::omegaCdmIndex},
    {emulator::parameterNames[emulator::hIndex], emulator::parameterSymbols[emulator::hIndex], "Hubble constant",
     "× 100 km/s/Mpc", "/skyhum/universe/h", 0.005, 4, UniverseBox::lambdaCdm, emulator::hIndex},
    {emulator::parameterNames[emulator::nSIndex], emulator::parameterSymbols[emulator::nSIndex],
     "tilt of the primordial spectrum", "", "/skyhum/universe/n_s", 0.005, 4, UniverseBox::lambdaCdm,
     emulator::nSIndex},
    {amplitudeName, amplitudeName, "amplitude of the primordial spectrum", amplitudeUnitSymbol,
     "/skyhum/universe/A_s", 0.02, 3, UniverseBox::lambdaCdm, emulator::lnAsIndex},
    {emulator::parameterNames[emulator::tauReioIndex], emulator::parameterSymbols[emulator::tauReioIndex],
     "optical depth to reionisation", "", "/skyhum/universe/tau_reio", 0.002, 4, UniverseBox::lambdaCdm,
     emulator::tauReioIndex},
    {emulator::parameterSymbols[emulator::nUrIndex], emulator::parameterSymbols[emulator::nUrIndex],
     "effective number of neutrino species", "", "/skyhum/universe/N_eff", 0.05, 3, UniverseBox::lambdaCdm,
     emulator::nUrIndex},
    {emulator::textbookParameterNames[emulator::omegaLambdaIndex],
     emulator::textbookParameterSymbols[emulator::omegaLambdaIndex], "dark energy's share of the critical density",
     "", "/skyhum/universe/Omega_Lambda", 0.01, 3, UniverseBox::textbook, emulator::omegaLambdaIndex},
    {emulator::textbookParameterNames[emulator::omegaKIndex], emulator::textbookParameterSymbols[emulator::omegaKIndex],
     "curvature of space, Ω_k (> 0 open, < 0 closed)", "", "/skyhum/universe/Omega_k", 0.005, 3,
     UniverseBox::textbook, emulator::omegaKIndex},
    {emulator::textbookParameterNames[emulator::baryonFractionIndex],
     emulator::textbookParameterSymbols[emulator::baryonFractionIndex], "baryons' share of the matter", "",
     "/skyhum/universe/f_b", 0.005, 3, UniverseBox::textbook, emulator::baryonFractionIndex},
}};

// `parameters` with entry `index` of Parameters::values() set to `value`
// (CLASS's unit), as a knob or a universe's text sets it.
emulator::Parameters withParameter(emulator::Parameters parameters, std::size_t index, double value);
// The same for the textbook box: entry `index` of TextbookParameters::values().
emulator::TextbookParameters withParameter(emulator::TextbookParameters parameters, std::size_t index,
                                           double value);

// A_s in units of 1e-9, as people write it, and ln(10¹⁰ A_s), as CLASS and
// the emulator take it.
double lnAsOf(double asIn1e9);
double asOf(double lnAs);

// The knob's value at a point of its box, in the knob's unit. Throws
// std::invalid_argument when the point is of the other box.
double knobValue(const UniversePoint& point, std::size_t knob);
// `point` with the knob turned to `value` (the knob's unit), limited to the
// box: a value past an end, an infinity included, stops at that end, and
// the textbook box's Ω_Λ and Ω_k stop where Ω_m reaches its least. Not for
// NaN. Throws std::invalid_argument when the point is of the other box.
UniversePoint withKnob(UniversePoint point, std::size_t knob, double value);
// The knob's ends in its box, in its unit (where matter runs out may stop
// Ω_Λ and Ω_k before them).
double knobMinimum(std::size_t knob);
double knobMaximum(std::size_t knob);

// The knob with this name, or universeKnobCount for none.
std::size_t knobNamed(std::string_view name);

// "ω_b = 0.02237", as the view and the captions write it.
std::string knobText(const UniversePoint& point, std::size_t knob);
} // namespace skyhum::core
