// The seven knobs of the universe view, declared once: what each turns, in
// symbols and words, its unit and range, the steps its keys and mouse take,
// and its OSC address. The view, the remote control, the cue files' sweeps
// and the movie's captions all read this table, so that a knob cannot mean
// one thing on screen and another over the network.
//
// A knob's value is written as a person reads it: A_s in units of 1e-9
// rather than ln(10¹⁰ A_s) as the emulator takes it. Everything else is in
// CLASS's own unit. The range is the emulator's box, in the knob's unit.
#pragma once

#include "universe_description.h"

#include "emulator/parameters.h"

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
};

constexpr std::size_t universeKnobCount = emulator::parameterCount;

// While a universe plays on its own, every change of its loop fades over
// this long (120 frames), so that a knob turned fast does not crackle.
constexpr double knobCrossfadeMilliseconds = 20.0;

// In the order of emulator::Parameters::values(), which the /skyhum/universe
// reply keeps. Names and symbols are the emulator's, but for A_s, written as
// people write it, and N_ur, called by its symbol N_eff.
inline constexpr std::array<UniverseKnob, universeKnobCount> universeKnobTable{{
    {emulator::parameterNames[emulator::omegaBIndex], emulator::parameterSymbols[emulator::omegaBIndex],
     "baryon density, Ω_b h²", "", "/skyhum/universe/omega_b", 0.0005, 5},
    {emulator::parameterNames[emulator::omegaCdmIndex], emulator::parameterSymbols[emulator::omegaCdmIndex],
     "cold dark matter density, Ω_cdm h²", "", "/skyhum/universe/omega_cdm", 0.002, 4},
    {emulator::parameterNames[emulator::hIndex], emulator::parameterSymbols[emulator::hIndex], "Hubble constant",
     "× 100 km/s/Mpc", "/skyhum/universe/h", 0.005, 4},
    {emulator::parameterNames[emulator::nSIndex], emulator::parameterSymbols[emulator::nSIndex],
     "tilt of the primordial spectrum", "", "/skyhum/universe/n_s", 0.005, 4},
    {amplitudeName, amplitudeName, "amplitude of the primordial spectrum", amplitudeUnitSymbol,
     "/skyhum/universe/A_s", 0.02, 3},
    {emulator::parameterNames[emulator::tauReioIndex], emulator::parameterSymbols[emulator::tauReioIndex],
     "optical depth to reionisation", "", "/skyhum/universe/tau_reio", 0.002, 4},
    {emulator::parameterSymbols[emulator::nUrIndex], emulator::parameterSymbols[emulator::nUrIndex],
     "effective number of neutrino species", "", "/skyhum/universe/N_eff", 0.05, 3},
}};

// `parameters` with entry `index` of Parameters::values() set to `value`
// (CLASS's unit), as a knob or a universe's text sets it.
emulator::Parameters withParameter(emulator::Parameters parameters, std::size_t index, double value);

// A_s in units of 1e-9, as people write it, and ln(10¹⁰ A_s), as CLASS and
// the emulator take it.
double lnAsOf(double asIn1e9);
double asOf(double lnAs);

// The knob's value at a point of the box, in the knob's unit.
double knobValue(const emulator::Parameters& point, std::size_t knob);
// `point` with the knob turned to `value` (the knob's unit), limited to the
// box: a value past an end, an infinity included, stops at that end. Not
// for NaN.
emulator::Parameters withKnob(emulator::Parameters point, std::size_t knob, double value);
// The knob's ends, in its unit.
double knobMinimum(std::size_t knob);
double knobMaximum(std::size_t knob);

// The knob with this name, or universeKnobCount for none.
std::size_t knobNamed(std::string_view name);

// "ω_b = 0.02237", as the view and the captions write it.
std::string knobText(const emulator::Parameters& point, std::size_t knob);
} // namespace skyhum::core
