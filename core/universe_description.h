// A universe written as text, `NAME=VALUE` fields separated by runs of
// spaces or tabs, read into the emulator's parameters: one point of the box, or a
// set of fifteen models along one or two axes. Everything that would make
// the emulator extrapolate or the text mean two things is refused here, with
// one line saying what is wrong, so that no program has to check it again.
#pragma once

#include "emulator/parameters.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace skyhum::core
{
// A parameter varied from `from` to `to` (either way round), both in CLASS's
// unit for it; `parameter` indexes Parameters::values().
struct UniverseAxis
{
    std::size_t parameter;
    double from;
    double to;
};

struct UniverseDescription
{
    // Every parameter not on an axis; the axes' own entries keep the default.
    emulator::Parameters point;
    std::optional<UniverseAxis> x; // five configurations: from, three equal steps between, to
    std::optional<UniverseAxis> y; // three variants: from, middle, to; only with x

    bool isPoint() const { return !x.has_value(); }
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

// Names accepted: CLASS's (omega_b omega_cdm h n_s ln10^{10}A_s tau_reio
// N_ur), H0 in km/s/Mpc, A_s in units of 1e-9 and N_eff for N_ur; an axis is
// `x=NAME:FROM:TO` or `y=NAME:FROM:TO`. Empty text is the default point.
UniverseDescription parseUniverse(std::string_view text);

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
