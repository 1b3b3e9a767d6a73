// What reading one spectrum file yields, whatever its format, and how a
// reader reports a file it cannot accept.
#pragma once

#include "engine/dimensions.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace skyhum::data
{
// Bins 0..2998: bin k is multipole l = k. A file holds what the engine's
// transform sounds, so the two counts are one.
constexpr int spectrumBins = engine::binCount;

// The largest magnitude a value may have once in μK², in every format; a
// file with a larger one is refused (the shipped set's lenient reader
// silences that model instead). The loudest CMB spectra peak near 6e3 μK²;
// a file written in μK² but declared in K² comes to about 6e15 μK², which is
// still played, with a warning that it drowns the other models. Anything
// above this limit is no spectrum in any unit. It is also far below where
// synthesis, which sums up to 2999 bins into each sample (twice over, where
// segments overlap), could overflow: every accepted value sounds finite.
constexpr double largestAmplitude = 1e20;
// The limit as messages and the README write it.
constexpr const char* largestAmplitudeText = "1e20 μK²";

enum class SpectrumFormat
{
    FixedColumn, // 52-character records, the value in characters 7..20
    Class,       // CLASS's own output: "# 1:l 2:TT ..." header
    Camb,        // CAMB's output: "# L TT EE ..." header
    Table,       // plain whitespace table: l, then TT D_l
    Emulated,    // no file: computed by the emulator; no manifest may name it
};

enum class SpectrumUnit
{
    MicroKelvin2,  // D_l in μK²
    Kelvin2,       // D_l in K²
    Dimensionless, // D_l / T_cmb²
};

// One file's spectrum as read, before any unit conversion.
struct SpectrumRead
{
    std::vector<double> values = std::vector<double>(spectrumBins, 0.0);
    std::vector<int> lineOfBin = std::vector<int>(spectrumBins, 0); // 1-based; 0: no line
    SpectrumUnit unit = SpectrumUnit::MicroKelvin2;
    std::string column = "TT"; // the column played
    int lowest = -1;           // the lowest and highest multipole the file
    int highest = -1;          // gives; -1 when it gives none
};

// A file a reader refuses. `line` is 1-based; 0 when the fault is the
// file's as a whole (empty, unknown format).
class SpectrumError : public std::runtime_error
{
public:
    SpectrumError(int line, const std::string& what) : std::runtime_error(what), line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

// Names as the manifest and --list use them: "fixed", "class", "camb",
// "table"; "uK2", "K2", "dimensionless".
const char* formatName(SpectrumFormat format);
bool formatFromName(const std::string& name, SpectrumFormat& format);
const char* unitName(SpectrumUnit unit);
bool unitFromName(const std::string& name, SpectrumUnit& unit);
} // namespace skyhum::data
