// A data set: a folder of fifteen spectra, one per model, with an optional
// manifest. Loading reads every file, checks everything and converts all
// fifteen to μK² before anything is played, so a set is either played whole
// or not at all. Reading only: nothing here draws phases or makes sound.
#pragma once

#include "manifest.h"
#include "cl_file.h"
#include "file_bytes.h"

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
    std::array<std::string, engine::configurationCount> configurations; // labels; empty when not given
    std::array<std::string, engine::variantCount> variants;
    // A slot's own label, which replaces its configuration's and variant's;
    // empty for a slot the grid's labels describe.
    std::array<std::string, engine::modelCount> slotLabels;
    int closestModel = -1; // the manifest's model closest to our universe, or -1
    std::array<DataSetFile, engine::modelCount> files; // values empty unless loaded
    // What may be wrong with a set that is played all the same (one model
    // far louder than the others), one line each, for the caller to show.
    std::vector<std::string> warnings;
    // One universe heard on its own rather than fifteen models compared:
    // its loops keep one fixed scale, the same for every universe of its
    // box, instead of being made as loud as they can be.
    bool oneUniverse = false;
    // With oneUniverse: the raw loop sample that plays at full scale, its
    // box's (core/universe_full_scale.h).
    double oneUniverseFullScale = 0.0;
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

// How a load opens its files: by their paths when empty; otherwise each
// through the gate, and only what it opened is read. A file it refuses
// (`outside`) is named and never read.
using FileGate = std::function<OpenedFile(const std::filesystem::path&)>;

// Loads a user's set from `folder`: all fifteen files read, checked and
// converted. Throws DataSetError for the first fault found: a file larger
// than tableByteLimit is refused whole, never read in part. Paths and texts
// in the message are escaped for the terminal (see printableText).
// With a `gate`, every file (the manifest and whatever it names) is opened
// through it, and all are opened before any spectrum is read.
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

// The first of the fifteen default file names missing or unreadable in
// folder, or the empty path when all are there.
std::filesystem::path firstUnreadableFile(const std::filesystem::path& folder);
} // namespace skyhum::data
