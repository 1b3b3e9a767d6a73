// A data set: a folder of fifteen spectra, one per model, with an optional
// manifest. Loading reads every file, checks everything and converts all
// fifteen to μK² before anything reaches the engine, so a set is either
// played whole or not at all.
#pragma once

#include "manifest.h"
#include "cl_file.h"

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace skyhum::data
{
struct DataSetFile
{
    std::filesystem::path path;
    SpectrumFormat format = SpectrumFormat::FixedColumn;
    SpectrumUnit unit = SpectrumUnit::MicroKelvin2; // as the file holds it
    std::string column = "TT";
    int lowest = -1; // multipoles the file gives
    int highest = -1;
    std::vector<double> values; // 2999 bins in μK²
};

struct DataSet
{
    std::filesystem::path folder;
    std::string name; // the manifest's, or the folder's name
    bool isDefault = true;
    double tCmb = 2.7255;
    std::array<std::string, 5> configurations; // labels; empty when not given
    std::array<std::string, 3> variants;
    std::array<DataSetFile, 15> files; // values empty unless loaded
};

// A set that cannot be played. The message is one line: the file, the line
// where there is one, and what is wrong ("/data/x.dat:12: ...").
class DataSetError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Loads a user's set from `folder`: all fifteen files read, checked and
// converted. Throws DataSetError for the first fault found. Notes about huge
// files read only in part go to stderr.
DataSet loadDataSet(const std::filesystem::path& folder);

// The name and labels of the default set in `folder`, from its manifest if
// it has one; no spectra. A manifest that cannot be read is reported on
// stderr and its labels are left out.
DataSet describeDefaultDataSet(const std::filesystem::path& folder);

// The files the readers play from now on, instead of the default set. Set
// before the engine reads its spectra.
void useDataSet(DataSet set);
// The set given to useDataSet, or null.
const DataSet* userDataSet();
// The set being played: the user's, or the default set's description.
const DataSet& activeDataSet();

// Fills the engine's spectra `fft` from a loaded set, drawing the phases as
// the fixed-column reader does: 2999 draws per model, bin k taking the
// model's k-th draw, so a spectrum sounds the same in every format.
void commitSpectra(const DataSet& set);

// What is sounding, for the panel and the tool: model m's labels
// ("Ω_Λ = 0.7 · Ω_b/Ω_m = 0.16"), and those of a configuration at a position
// 0..2 between its variants ("Ω_Λ = 0.7 · Ω_b/Ω_m between 0.16 and 0.24").
// Empty when the set gives no labels.
std::string modelLabel(const DataSet& set, int model);
std::string positionLabel(const DataSet& set, int configuration, double position);

// The first of the fifteen default file names missing or unreadable in
// folder, or the empty path when all are there.
std::filesystem::path firstUnreadableFile(const std::filesystem::path& folder);

// One line per slot for `skyhum-render --list`: slot, file, format, l range,
// unit and label, after a line naming the set.
std::vector<std::string> listingLines(const DataSet& set);
} // namespace skyhum::data
