// Loading and checking a data set.
#include "data_set.h"

#include "data_location.h"
#include "file_bytes.h"
#include "cl_formats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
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

[[noreturn]] void refuse(const std::filesystem::path& path, int line, const std::string& what)
{
    throw DataSetError(located(path, line) + ": " + what);
}

double unitFactor(SpectrumUnit unit, double tCmb)
{
    switch (unit)
    {
    case SpectrumUnit::MicroKelvin2:
        return 1.0;
    case SpectrumUnit::Kelvin2:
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
    auto folder = std::filesystem::weakly_canonical(set.folder, error);
    if (error)
        folder = set.folder;
    if (folder.filename().empty())
        folder = folder.parent_path();
    set.name = manifest.name.empty() ? folder.filename().string() : manifest.name;
    set.tCmb = manifest.tCmb;
    set.configurations = manifest.configurations;
    set.variants = manifest.variants;
    set.closestModel = manifest.closestModel;
}

Manifest manifestOf(const std::filesystem::path& folder)
{
    try
    {
        return readManifest(folder);
    }
    catch (const ManifestError& error)
    {
        refuse(folder / manifestName, error.line(), error.what());
    }
}

DataSetFile loadFile(const std::filesystem::path& path, const SlotEntry& slot, double tCmb)
{
    const FileBytes head = readFileBytes(path, probeBytes);
    if (!head.problem.empty())
        refuse(path, 0, "cannot read it: " + head.problem);
    if (head.bytes.empty())
        refuse(path, 0, "the file is empty");

    DataSetFile file;
    file.path = path;
    if (slot.format)
        file.format = *slot.format;
    else if (const auto detected = detectFormat(head.bytes))
        file.format = *detected;
    else if (head.bytes.find('\0') != std::string::npos)
        refuse(path, 0, "not a text file (it holds NUL bytes)");
    else
        refuse(path, 0, "unknown format: not the fixed-column layout, CLASS or CAMB output, nor a table of l and TT");

    if (!slot.column.empty() && slot.column != "TT" && !isTextFormat(file.format))
        refuse(path, 0, std::string("a column can be chosen only in CLASS and CAMB files, not in format ") +
                            formatName(file.format));
    if (!slot.column.empty() && file.format == SpectrumFormat::Table && slot.column != "TT")
        refuse(path, 0, "a plain table has TT in its second column; no other column can be chosen");

    const size_t limit = isTextFormat(file.format) ? tableByteLimit : fixedColumnByteLimit;
    FileBytes whole = readFileBytes(path, limit);
    if (!whole.problem.empty())
        refuse(path, 0, "cannot read it: " + whole.problem);
    if (whole.truncated)
    {
        // Keep what was read; a table loses only the line cut by the bound.
        if (isTextFormat(file.format))
            whole.bytes.resize(whole.bytes.rfind('\n') + 1);
        std::fprintf(stderr, "skyhum: %s is larger than %zu bytes; only its first %zu bytes are read\n",
                     path.string().c_str(), limit, whole.bytes.size());
    }

    SpectrumRead read;
    try
    {
        read = readSpectrum(file.format, whole.bytes, slot.column);
    }
    catch (const SpectrumError& error)
    {
        refuse(path, error.line(), error.what());
    }

    file.unit = slot.unit ? *slot.unit : read.unit;
    file.column = read.column;
    file.lowest = read.lowest;
    file.highest = read.highest;
    const double factor = unitFactor(file.unit, tCmb);
    file.values.resize(spectrumBins);
    for (size_t k = 0; k < file.values.size(); k++)
    {
        const double value = read.values[k] * factor;
        if (!(std::fabs(value) <= largestAmplitude))
        {
            char text[64];
            std::snprintf(text, sizeof text, "%g", read.values[k]);
            refuse(path, read.lineOfBin[k],
                   file.column + " value " + text + " is too large to sound (at most 1e300 μK²)");
        }
        file.values[k] = value;
    }
    return file;
}

// "Ω_b/Ω_m = 0.16" and "Ω_b/Ω_m = 0.24" -> "Ω_b/Ω_m between 0.16 and 0.24";
// other pairs -> "between A and B".
std::string between(const std::string& lower, const std::string& upper)
{
    const std::string is = " = ";
    const size_t a = lower.find(is);
    const size_t b = upper.find(is);
    if (a != std::string::npos && b != std::string::npos && lower.substr(0, a) == upper.substr(0, b))
        return lower.substr(0, a) + " between " + lower.substr(a + is.size()) + " and " + upper.substr(b + is.size());
    return "between " + lower + " and " + upper;
}

std::string joined(const std::string& first, const std::string& second)
{
    if (first.empty() || second.empty())
        return first + second;
    return first + " · " + second;
}
} // namespace

DataSet loadDataSet(const std::filesystem::path& folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        refuse(folder, 0, "not a folder");

    DataSet set;
    set.folder = folder;
    set.isDefault = false;
    const Manifest manifest = manifestOf(folder);
    describe(set, manifest);
    for (int m = 0; m < 15; m++)
    {
        const SlotEntry& slot = manifest.slots[static_cast<size_t>(m)];
        const auto path = folder / (slot.file.empty() ? slotName(m) + ".dat" : slot.file);
        set.files[static_cast<size_t>(m)] = loadFile(path, slot, set.tCmb);
    }
    return set;
}

DataSet describeDefaultDataSet(const std::filesystem::path& folder)
{
    DataSet set;
    set.folder = folder;
    set.isDefault = true;
    try
    {
        describe(set, readManifest(folder));
    }
    catch (const ManifestError& error)
    {
        std::fprintf(stderr, "skyhum: %s: %s (its labels are not shown)\n",
                     located(folder / manifestName, error.line()).c_str(), error.what());
        describe(set, Manifest{});
    }
    for (int m = 0; m < 15; m++)
        set.files[static_cast<size_t>(m)].path = slotFile(folder, m);
    return set;
}

std::string modelLabel(const DataSet& set, int model)
{
    return joined(set.configurations[static_cast<size_t>(model / 3)], set.variants[static_cast<size_t>(model % 3)]);
}

std::string positionLabel(const DataSet& set, int configuration, double position)
{
    const int c = std::min(std::max(configuration, 1), 5) - 1;
    const double x = std::min(std::max(position, 0.0), 2.0);
    const int lower = std::min(static_cast<int>(std::floor(x)), 1);
    const double within = x - lower;
    std::string variant;
    if (within == 0.0)
        variant = set.variants[static_cast<size_t>(lower)];
    else if (within == 1.0)
        variant = set.variants[static_cast<size_t>(lower + 1)];
    else if (!set.variants[static_cast<size_t>(lower)].empty() && !set.variants[static_cast<size_t>(lower + 1)].empty())
        variant = between(set.variants[static_cast<size_t>(lower)], set.variants[static_cast<size_t>(lower + 1)]);
    return joined(set.configurations[static_cast<size_t>(c)], variant);
}

std::string modelInWords(const DataSet& set, int configuration, double position)
{
    const std::string label = positionLabel(set, configuration, position);
    const bool onClosest = set.closestModel >= 0 && configuration == set.closestModel / 3 + 1 &&
                           position == static_cast<double>(set.closestModel % 3);
    return onClosest ? joined(label, "closest to our universe") : label;
}

std::string configurationInWords(const DataSet& set, int configuration)
{
    const int c = std::min(std::max(configuration, 1), 5) - 1;
    const std::string& label = set.configurations[static_cast<size_t>(c)];
    if (set.closestModel < 0 || set.closestModel / 3 != c)
        return label;
    const int variant = set.closestModel % 3;
    const std::string& variantLabel = set.variants[static_cast<size_t>(variant)];
    const std::string which = variantLabel.empty() ? "variant " + std::to_string(variant + 1) : variantLabel;
    return (label.empty() ? "" : label + " ") + "(with " + which + ": closest to our universe)";
}

std::filesystem::path firstUnreadableFile(const std::filesystem::path& folder)
{
    for (int m = 0; m < 15; m++)
    {
        const auto file = folder / (slotName(m) + ".dat");
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error) || !std::ifstream(file).is_open())
            return file;
    }
    return {};
}

std::vector<std::string> listingLines(const DataSet& set)
{
    std::vector<std::string> lines;
    char line[512];
    std::snprintf(line, sizeof line, "set: %s (%s), T_cmb = %g K", set.name.c_str(), set.folder.string().c_str(),
                  set.tCmb);
    lines.emplace_back(line);
    std::snprintf(line, sizeof line, "%-10s %-32s %-6s %-11s %-13s %s", "slot", "file", "format", "l", "unit", "label");
    lines.emplace_back(line);
    for (int m = 0; m < 15; m++)
    {
        const DataSetFile& file = set.files[static_cast<size_t>(m)];
        const std::string range = file.lowest < 0 ? "-" : std::to_string(file.lowest) + ".." + std::to_string(file.highest);
        std::snprintf(line, sizeof line, "%-10s %-32s %-6s %-11s %-13s %s", slotName(m).c_str(),
                      file.path.filename().string().c_str(), formatName(file.format), range.c_str(), unitName(file.unit),
                      modelLabel(set, m).c_str());
        lines.emplace_back(line);
    }
    return lines;
}
} // namespace skyhum::data
