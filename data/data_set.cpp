// Loading and checking a user's data set, and naming the default one: every
// file read, checked and brought to μK² before anything is played, so that a
// set is played whole or refused with the first fault found.
#include "data_set.h"

#include "data_location.h"
#include "file_bytes.h"
#include "cl_formats.h"
#include "printable_text.h"
#include "set_warnings.h"

#include <cmath>
#include <cstdio>
#include <system_error>

namespace skyhum::data
{
namespace
{
// Enough of a file's start for every probe.
constexpr size_t probeBytes = 8192;

std::string located(const std::filesystem::path& path, int line)
{
    return line > 0 ? path.string() + ":" + std::to_string(line) : path.string();
}

// `kind` says the same as `what` without anything quoted from the file;
// `what` serves when it quotes nothing.
[[noreturn]] void refuse(const std::filesystem::path& path, int line, const std::string& what,
                         const std::string& kind = {})
{
    // Both texts are escaped here, in one place, so callers can pass along what they quote from a
    // file as it is.
    throw DataSetError(printableText(located(path, line) + ": " + what), path, line,
                       printableText(kind.empty() ? what : kind));
}

OpenedFile openThrough(const FileGate& gate, const std::filesystem::path& path)
{
    // An empty gate means the path is opened directly. A missing or unreadable file is not refused
    // here; the caller decides, because a missing manifest is allowed and a missing spectrum is
    // not.
    OpenedFile opened = gate ? gate(path) : openForReading(path);
    if (opened.outside)
        refuse(path, 0, "not inside an allowed data folder; not read");
    return opened;
}

constexpr std::string_view utf8ByteOrderMark = "\xEF\xBB\xBF";

// Editors on some systems start a UTF-8 file with a byte-order mark; it is
// no part of the first line.
void dropByteOrderMark(std::string& bytes)
{
    if (std::string_view(bytes).substr(0, utf8ByteOrderMark.size()) == utf8ByteOrderMark)
        bytes.erase(0, utf8ByteOrderMark.size());
}

// The factor that brings a file's values to μK². Dimensionless values are multiplied by the
// temperature in μK, squared: 2.7255 K gives 2725500² or about 7.43e12.
double unitFactor(SpectrumUnit unit, double tCmb)
{
    switch (unit)
    {
    case SpectrumUnit::MicroKelvin2:
        return 1.0;
    case SpectrumUnit::Kelvin2:
        // One kelvin is 1e6 μK, and the values are squares.
        return 1e12;
    case SpectrumUnit::Dimensionless:
        break;
    }
    const double microKelvin = tCmb * 1e6;
    return microKelvin * microKelvin;
}

bool isTextFormat(SpectrumFormat format)
{
    return format != SpectrumFormat::FixedColumn;
}

// Labels and name from the manifest into the set.
void describe(DataSet& set, const Manifest& manifest)
{
    std::error_code error;
    // Resolving first gives a folder passed as "." its real name to show. If that fails, the path
    // as given has to do.
    auto folder = std::filesystem::weakly_canonical(set.folder, error);
    if (error)
        folder = set.folder;
    // A path ending in a slash has an empty last component; its parent is the same folder with its
    // name last.
    if (folder.filename().empty())
        folder = folder.parent_path();
    set.name = manifest.name.empty() ? folder.filename().string() : manifest.name;
    set.tCmb = manifest.tCmb;
    set.configurations = manifest.configurations;
    set.variants = manifest.variants;
    for (size_t m = 0; m < set.slotLabels.size(); m++)
        set.slotLabels[m] = manifest.slots[m].label;
    set.closestModel = manifest.closestModel;
}

Manifest manifestOf(const std::filesystem::path& folder, const FileGate& gate)
{
    try
    {
        OpenedFile opened = openThrough(gate, folder / manifestName);
        // A folder without a manifest is a valid set, described by a default Manifest.
        return opened.missing ? Manifest{} : readManifest(opened);
    }
    catch (const ManifestError& error)
    {
        // The last argument is fixed wording, so kind() carries nothing from the manifest's text.
        // A refusal by openThrough is a DataSetError, not caught here, and passes on unchanged.
        refuse(folder / manifestName, error.line(), error.what(), "not a manifest Skyhum can read");
    }
}

// Takes one opened file through reading, format choice, parsing and conversion. The steps build on
// each other: the format must be settled before the column and binning choices can be checked
// against it, and `path` serves for messages, not for opening.
DataSetFile loadFile(const OpenedFile& opened, const std::filesystem::path& path, const SlotEntry& slot,
                     double tCmb)
{
    FileBytes whole = readFileBytes(opened, tableByteLimit);
    if (!whole.problem.empty())
        refuse(path, 0, "cannot read it: " + whole.problem);
    // Checked before parsing, since the start of a table cut at the limit could pass for a shorter
    // complete one. The shift by 20 turns bytes into MiB.
    if (whole.truncated)
        refuse(path, 0, "larger than " + std::to_string(tableByteLimit >> 20) +
                            " MiB, which no spectrum up to l = 2998 needs; the file is not read");
    // Has to come before the probe and the parser, which would otherwise see the mark as part of
    // the first field. A file holding nothing but the mark then counts as empty.
    dropByteOrderMark(whole.bytes);
    if (whole.bytes.empty())
        refuse(path, 0, "the file is empty");
    const std::string_view head = std::string_view(whole.bytes).substr(0, probeBytes);

    DataSetFile file;
    file.path = path;
    file.measured = slot.measured;
    file.binned = slot.binned;
    // A format named in the manifest wins and skips detection. The NUL test only picks a clearer
    // message once detection has failed.
    if (slot.format)
        file.format = *slot.format;
    else if (const auto detected = detectFormat(head))
        file.format = *detected;
    else if (head.find('\0') != std::string::npos)
        refuse(path, 0, "not a text file (it holds NUL bytes)");
    else
        refuse(path, 0, "unknown format: not the fixed-column layout, CLASS or CAMB output, nor a table of l and TT");

    // "TT" is let through for every format, so naming it explicitly is no error.
    if (!slot.column.empty() && slot.column != "TT" && !isTextFormat(file.format))
        refuse(path, 0, std::string("a column can be chosen only in CLASS and CAMB files, not in format ") +
                            formatName(file.format));
    if (!slot.column.empty() && file.format == SpectrumFormat::Table && slot.column != "TT")
        refuse(path, 0, "a plain table has TT in its second column; no other column can be chosen");
    if (slot.binned && !isTextFormat(file.format))
        refuse(path, 0, "the fixed-column layout holds every multipole; only text tables can be binned");

    SpectrumRead read;
    try
    {
        read = readSpectrum(file.format, whole.bytes, slot.column, slot.binned);
    }
    catch (const SpectrumError& error)
    {
        // The parser's message may quote the file, so the kind names only the format.
        refuse(path, error.line(), error.what(), std::string("not readable as ") + formatName(file.format));
    }

    // The manifest's unit overrides the one the reader reports.
    file.unit = slot.unit ? *slot.unit : read.unit;
    file.column = read.column;
    file.lowest = read.lowest;
    file.highest = read.highest;
    const double factor = unitFactor(file.unit, tCmb);
    file.values.resize(spectrumBins);
    for (size_t k = 0; k < file.values.size(); k++)
    {
        const double value = read.values[k] * factor;
        // Written as a negated "at most" so that NaN, for which every comparison is false, is
        // refused along with values that are too large or infinite.
        if (!(std::fabs(value) <= largestAmplitude))
        {
            char text[64];
            std::snprintf(text, sizeof text, "%g", read.values[k]);
            char inUnit[96] = "";
            // The limit is in μK², so for another unit it is divided back: in K² the factor 1e12
            // makes the limit 1e12 times smaller, a figure the user can compare with the file.
            if (factor != 1.0)
                std::snprintf(inUnit, sizeof inUnit, ", which is %g in unit %s", largestAmplitude / factor,
                              unitName(file.unit));
            // The message shows the number as the file's unit has it, before conversion; the kind
            // leaves the number out.
            refuse(path, read.lineOfBin[k],
                   file.column + " value " + text + " is too large to sound (at most " + largestAmplitudeText +
                       inUnit + ")",
                   file.column + " value too large to sound");
        }
        file.values[k] = value;
    }
    return file;
}

} // namespace

DataSet loadDataSet(const std::filesystem::path& folder, const FileGate& gate)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        refuse(folder, 0, "not a folder");

    DataSet set;
    set.folder = folder;
    set.isDefault = false;
    // The manifest comes first because it names the files and gives the temperature that loadFile
    // converts with; describe() has to copy that into the set before the loop that loads.
    const Manifest manifest = manifestOf(folder, gate);
    describe(set, manifest);
    std::array<std::filesystem::path, engine::modelCount> paths;
    for (int m = 0; m < engine::modelCount; m++)
    {
        const SlotEntry& slot = manifest.slots[static_cast<size_t>(m)];
        // A slot without a file of its own in the manifest falls back to the slot's standard name
        // with ".dat".
        paths[static_cast<size_t>(m)] = folder / (slot.file.empty() ? slotName(m) + ".dat" : slot.file);
    }
    // Every file opened before any is read: a set the gate refuses a file
    // of reads nothing.
    std::array<OpenedFile, engine::modelCount> opened;
    for (size_t m = 0; m < paths.size(); m++)
        opened[m] = openThrough(gate, paths[m]);
    // The first fault throws out of this loop, so a partly loaded set never reaches the caller.
    for (size_t m = 0; m < paths.size(); m++)
        set.files[m] = loadFile(opened[m], paths[m], manifest.slots[m], set.tCmb);
    // Runs last, when all the values are in μK² and can be compared between models.
    set.warnings = loudnessWarnings(set);
    return set;
}

DataSet describeDefaultDataSet(const std::filesystem::path& folder)
{
    DataSet set;
    set.folder = folder;
    set.isDefault = true;
    try
    {
        // readManifest throws before describe() starts, so the handler below fills in a set that
        // is still untouched.
        describe(set, readManifest(folder));
    }
    catch (const ManifestError& error)
    {
        std::fprintf(stderr, "skyhum: %s (its labels are not shown)\n",
                     printableText(located(folder / manifestName, error.line()) + ": " + error.what()).c_str());
        // An empty manifest still gives the set a name, taken from its folder.
        describe(set, Manifest{});
    }
    // Only the paths are filled in; `values` stays empty, as no spectrum is read here.
    for (int m = 0; m < engine::modelCount; m++)
        set.files[static_cast<size_t>(m)].path = slotFile(folder, m);
    return set;
}
} // namespace skyhum::data
