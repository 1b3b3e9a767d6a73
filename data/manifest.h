// The optional manifest of a data set, skyhum-data.json: a name, labels for
// the five configurations and three variants, T_cmb, and for each of the
// fifteen slots a file, format, column and unit where the defaults do not do,
// and a label of its own where the grid's do not say what the slot holds.
//
//   {
//     "name": "My grid",
//     "T_cmb": 2.7255,
//     "configurations": ["Ω_Λ = 0.0", "Ω_Λ = 0.3", "Ω_Λ = 0.5", "Ω_Λ = 0.7", "Ω_Λ = 0.9"],
//     "variants": ["Ω_b/Ω_m = 0.08", "Ω_b/Ω_m = 0.16", "Ω_b/Ω_m = 0.24"],
//     "closest_to_our_universe": "conf4_med",
//     "files": {
//       "conf1_min": "run01_cl_lensed.dat",
//       "conf1_med": {"file": "run02_cl.dat", "format": "class", "column": "TT", "unit": "dimensionless"},
//       "conf1_max": {"file": "planck_binned.txt", "measured": true, "binned": true,
//                     "label": "the measured sky (Planck 2018)"}
//     }
//   }
#pragma once

#include "cl_file.h"
#include "file_bytes.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>

namespace skyhum::data
{
constexpr const char* manifestName = "skyhum-data.json";

struct SlotEntry
{
    std::string file;                    // empty: the slot's own name, e.g. conf1_min.dat
    std::optional<SpectrumFormat> format; // none: detected
    std::string column;                  // empty: TT
    std::optional<SpectrumUnit> unit;     // none: as the format says
    bool measured = false; // an observed spectrum, noisy: its peaks are found on a smoothed copy
    bool binned = false;   // l values are bin centres, interpolated onto whole multipoles
    // The slot's whole label, in place of its configuration's and variant's:
    // a measured spectrum has no Ω_Λ of the configuration it sits in.
    // Empty: those two.
    std::string label;
};

struct Manifest
{
    std::string name;
    double tCmb = 2.7255; // K
    std::array<std::string, engine::configurationCount> configurations;
    std::array<std::string, engine::variantCount> variants;
    // The model (0..14, slot order) the set's author calls the closest to
    // the measured sky, so that a teacher knows which one to play; -1: none.
    int closestModel = -1;
    std::array<SlotEntry, engine::modelCount> slots;
};

// A manifest a set cannot be played with: what is wrong, and the 1-based line
// of the file it concerns: where the JSON stops being JSON, or the line of
// the key whose value is wrong (0 only when the file cannot be read).
class ManifestError : public std::runtime_error
{
public:
    ManifestError(int line, const std::string& what) : std::runtime_error(what), line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

// The slot names, "conf1_min" .. "conf5_max", model by model.
std::string slotName(int model);

// Parses the text of a manifest; throws ManifestError. Texts (the name,
// labels, file names) may hold any character but NUL, which would cut them
// short wherever they are shown.
Manifest parseManifest(const std::string& text);

// The manifest of `folder`, or the empty manifest when it has none.
// Throws ManifestError for one it cannot read or parse.
Manifest readManifest(const std::filesystem::path& folder);
// The same from the manifest's file, opened already.
Manifest readManifest(const OpenedFile& file);
} // namespace skyhum::data
