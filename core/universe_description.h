// A universe written as text, `NAME=VALUE` fields separated by runs of
// spaces or tabs, read into an emulator's parameters: one point of a box, or a
// set of fifteen models along one or two axes. The names say the box: the
// ΛCDM box's seven parameters, or the textbook box's Ω_Λ, Ω_k and f_b (and
// Ω_m in place of one of the first two). Everything that would make
// the emulator extrapolate or the text mean two things is refused here, with
// one line saying what is wrong, so that no program has to check it again.
#pragma once

#include "universe_point.h"

#include "emulator/parameters.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace skyhum::core
{
// A parameter varied from `from` to `to` (either way round), both in CLASS's
// unit for it; `parameter` indexes the values() of the description's box
// (Parameters or TextbookParameters).
struct UniverseAxis
{
    std::size_t parameter;
    double from;
    double to;
};

struct UniverseDescription
{
    // The box the text is written in, and every parameter of it not on an
    // axis; the axes' own entries keep the default. What is not given is
    // the box's default: the Planck 2018 fit, or the shipped model closest
    // to ours (Ω_Λ = 0.7, Ω_k = 0, f_b = 0.16).
    UniversePoint point;
    std::optional<UniverseAxis> x; // five configurations: from, three equal steps between, to
    std::optional<UniverseAxis> y; // three variants: from, middle, to; only with x

    bool isPoint() const { return !x.has_value(); }
    UniverseBox box() const { return point.box; }
};

class UniverseError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

// A_s in units of 1e-9, as people write it: its name and unit as the text,
// the knobs and the messages write them are here once.
constexpr const char* amplitudeName = "A_s";
constexpr const char* amplitudeUnitText = "1e-9";     // on a terminal
constexpr const char* amplitudeUnitSymbol = "× 10⁻⁹"; // after a knob's value

// Names accepted: for the ΛCDM box CLASS's (omega_b omega_cdm h n_s
// ln10^{10}A_s tau_reio N_ur), H0 in km/s/Mpc, A_s in units of 1e-9 and
// N_eff for N_ur; for the textbook box Omega_Lambda, Omega_k and f_b, and
// Omega_m, which replaces whichever of Omega_Lambda and Omega_k is not given
// (Omega_Lambda when neither is, so that the universe stays flat). An axis
// is `x=NAME:FROM:TO` or `y=NAME:FROM:TO`. A text that mixes the two boxes'
// names is refused. Empty text is the ΛCDM box's default point.
UniverseDescription parseUniverse(std::string_view text);

// "the ΛCDM box", "the textbook box", as refusals name them.
const char* boxWords(UniverseBox box);

// A name the text accepts for a knob besides the knob's own, that an OSC
// address and a cue file's key can carry too (no braces, which OSC keeps
// for its patterns): H0 (km/s/Mpc) for h, N_ur for N_eff. A value written
// under it is `perKnobUnit` times the knob's.
struct KnobAlias
{
    std::string_view name;
    std::size_t knob;
    double perKnobUnit;
};
std::vector<KnobAlias> knobAliases();
} // namespace skyhum::core
