// A data set: a folder of fifteen spectra, one per model, with an optional
// manifest. Loading reads every file, checks everything and converts all
// fifteen to μK² before anything is played, so a set is either played whole
// or not at all. Reading only: nothing here draws phases or makes sound.
#pragma once

#include "manifest.h"
#include "cl_file.h"

#include <array>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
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
    bool measured = false; // an observed spectrum: peaks found on a smoothed copy
    bool binned = false;   // read from bin centres, interpolated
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
    int closestModel = -1; // the manifest's model closest to our universe, or -1
    std::array<DataSetFile, 15> files; // values empty unless loaded
    // What may be wrong with a set that is played all the same (one model
    // far louder than the others), one line each, for the caller to show.
    std::vector<std::string> warnings;
};

// A set that cannot be played. The message is one line: the file, the line
// where there is one, and what is wrong ("/data/x.dat:12: ...").
//
// A sender who is not the user (the remote control) gets the same fault
// without anything the file holds: which file, which line, and the kind of
// fault in our own words (kind()), never a quoted value or header.
class DataSetError : public std::runtime_error
{
public:
    explicit DataSetError(const std::string& message) : std::runtime_error(message), kind_(message) {}
    DataSetError(const std::string& message, std::filesystem::path file, int line, std::string kind)
        : std::runtime_error(message), file_(std::move(file)), line_(line), kind_(std::move(kind))
    {
    }
    // The file at fault, as it was opened; empty when the fault is no file's.
    const std::filesystem::path& file() const { return file_; }
    int line() const { return line_; }
    const std::string& kind() const { return kind_; }

private:
    std::filesystem::path file_;
    int line_ = 0;
    std::string kind_;
};

// Which files a load may open: every file when empty, otherwise only those
// it returns true for. A refused file is named and never opened.
using FileGate = std::function<bool(const std::filesystem::path&)>;

// Loads a user's set from `folder`: all fifteen files read, checked and
// converted. Throws DataSetError for the first fault found: a file larger
// than tableByteLimit is refused whole, never read in part. Paths and texts
// in the message are escaped for the terminal (see printableText).
// With a `gate`, every file (the manifest and whatever it names) must pass it
// before it is opened.
DataSet loadDataSet(const std::filesystem::path& folder, const FileGate& gate = {});

// The name and labels of the default set in `folder`, from its manifest if
// it has one; no spectra. A manifest that cannot be read is reported on
// stderr and its labels are left out.
DataSet describeDefaultDataSet(const std::filesystem::path& folder);

// The shipped set in `folder`, read leniently, as the program has always
// read it: each slot's conf*.dat in the fixed-column layout. A missing,
// unreadable, short or overflowing file is said on stderr (naming
// `placesLookedIn` when not empty: where the set was looked for) and its
// model is silent or partial. Labels from the manifest, if any.
DataSet readDefaultDataSet(const std::filesystem::path& folder, const std::string& placesLookedIn = {});

// Slot m's file of the shipped layout in folder: folder/conf1_min.dat ...
std::filesystem::path slotFile(const std::filesystem::path& folder, int model);

// The lines of a whitespace table as (l, value), in file order: the first
// two fields of each line, at most 2999 lines.
using TableLines = std::vector<std::pair<int, double>>;

// The fifteen slots' files in `folder` read as whitespace tables; a file
// that cannot be read gives no lines, with one line on stderr.
std::array<TableLines, 15> readWhitespaceTables(const std::filesystem::path& folder);

// What is sounding, for the panel and the tool: model m's labels
// ("Ω_Λ = 0.7 · Ω_b/Ω_m = 0.16"), and those of a configuration at a position
// 0..2 between its variants ("Ω_Λ = 0.7 · Ω_b/Ω_m between 0.16 and 0.24").
// Empty when the set gives no labels.
std::string modelLabel(const DataSet& set, int model);
std::string positionLabel(const DataSet& set, int configuration, double position);
// The same, followed by " · closest to our universe" when the position
// stands exactly on the model the manifest names so: what a class is told.
std::string modelInWords(const DataSet& set, int configuration, double position);
// The configuration's label, and for the configuration that holds the model
// closest to our universe, which variant that is:
// "Ω_Λ = 0.7 (with Ω_b/Ω_m = 0.16: closest to our universe)".
std::string configurationInWords(const DataSet& set, int configuration);

// The first of the fifteen default file names missing or unreadable in
// folder, or the empty path when all are there.
std::filesystem::path firstUnreadableFile(const std::filesystem::path& folder);

// One line per slot for `skyhum-render --list`: slot, file (as the set names
// it, relative to its folder), format, l range, unit and label, after a line
// naming the set. Columns are as wide as their widest entry, at least as
// wide as their headings need; texts are escaped for the terminal.
std::vector<std::string> listingLines(const DataSet& set);

// A warning for each model whose largest magnitude is more than
// `loudnessRatioLimit` times the median of the fifteen models' largest (or
// less than its inverse): the loops are normalised together, so one model
// far louder silences the others, which most often means a unit mix-up.
constexpr double loudnessRatioLimit = 100.0;
std::vector<std::string> loudnessWarnings(const DataSet& set);
} // namespace skyhum::data
