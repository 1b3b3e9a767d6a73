// Loading and checking a data set.
#include "data_set.h"

#include "data_location.h"
#include "file_bytes.h"
#include "cl_formats.h"
#include "printable_text.h"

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

// `kind` says the same as `what` without anything quoted from the file;
// `what` serves when it quotes nothing.
[[noreturn]] void refuse(const std::filesystem::path& path, int line, const std::string& what,
                         const std::string& kind = {})
{
    throw DataSetError(printableText(located(path, line) + ": " + what), path, line,
                       printableText(kind.empty() ? what : kind));
}

void passGate(const FileGate& gate, const std::filesystem::path& path)
{
    if (gate && !gate(path))
        refuse(path, 0, "not inside an allowed data folder; not read");
}

constexpr std::string_view utf8ByteOrderMark = "\xEF\xBB\xBF";

// Editors on some systems start a UTF-8 file with a byte-order mark; it is
// no part of the first line.
void dropByteOrderMark(std::string& bytes)
{
    if (std::string_view(bytes).substr(0, utf8ByteOrderMark.size()) == utf8ByteOrderMark)
        bytes.erase(0, utf8ByteOrderMark.size());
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
        refuse(folder / manifestName, error.line(), error.what(), "not a manifest Skyhum can read");
    }
}

DataSetFile loadFile(const std::filesystem::path& path, const SlotEntry& slot, double tCmb)
{
    FileBytes whole = readFileBytes(path, tableByteLimit);
    if (!whole.problem.empty())
        refuse(path, 0, "cannot read it: " + whole.problem);
    if (whole.truncated)
        refuse(path, 0, "larger than " + std::to_string(tableByteLimit >> 20) +
                            " MiB, which no spectrum up to l = 2998 needs; the file is not read");
    dropByteOrderMark(whole.bytes);
    if (whole.bytes.empty())
        refuse(path, 0, "the file is empty");
    const std::string_view head = std::string_view(whole.bytes).substr(0, probeBytes);

    DataSetFile file;
    file.path = path;
    file.measured = slot.measured;
    file.binned = slot.binned;
    if (slot.format)
        file.format = *slot.format;
    else if (const auto detected = detectFormat(head))
        file.format = *detected;
    else if (head.find('\0') != std::string::npos)
        refuse(path, 0, "not a text file (it holds NUL bytes)");
    else
        refuse(path, 0, "unknown format: not the fixed-column layout, CLASS or CAMB output, nor a table of l and TT");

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
        refuse(path, error.line(), error.what(), std::string("not readable as ") + formatName(file.format));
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
            char inUnit[96] = "";
            if (factor != 1.0)
                std::snprintf(inUnit, sizeof inUnit, ", which is %g in unit %s", largestAmplitude / factor,
                              unitName(file.unit));
            refuse(path, read.lineOfBin[k],
                   file.column + " value " + text + " is too large to sound (at most " + largestAmplitudeText +
                       inUnit + ")",
                   file.column + " value too large to sound");
        }
        file.values[k] = value;
    }
    return file;
}

// A ratio for a warning: "150", "7.4e12", "1e-10".
std::string ratioText(double ratio)
{
    char text[32];
    if (ratio >= 1.0 && ratio < 1e4)
        std::snprintf(text, sizeof text, "%.0f", ratio);
    else
    {
        const int exponent = static_cast<int>(std::floor(std::log10(ratio)));
        const double mantissa = ratio / std::pow(10.0, exponent);
        std::snprintf(text, sizeof text, "%.1fe%d", mantissa, exponent);
        std::string shortened = text;
        const size_t zero = shortened.find(".0e");
        if (zero != std::string::npos)
            shortened.erase(zero, 2);
        return shortened;
    }
    return text;
}

// The width of a column: its heading's, or its widest entry's.
std::string padded(const std::string& text, size_t width)
{
    const size_t printed = printedWidth(text);
    return printed >= width ? text : text + std::string(width - printed, ' ');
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

DataSet loadDataSet(const std::filesystem::path& folder, const FileGate& gate)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        refuse(folder, 0, "not a folder");

    DataSet set;
    set.folder = folder;
    set.isDefault = false;
    if (gate && std::filesystem::exists(folder / manifestName, error))
        passGate(gate, folder / manifestName);
    const Manifest manifest = manifestOf(folder);
    describe(set, manifest);
    std::array<std::filesystem::path, 15> paths;
    for (int m = 0; m < 15; m++)
    {
        const SlotEntry& slot = manifest.slots[static_cast<size_t>(m)];
        paths[static_cast<size_t>(m)] = folder / (slot.file.empty() ? slotName(m) + ".dat" : slot.file);
    }
    // Every file past the gate before any is opened: a refused set reads
    // nothing outside it.
    for (const auto& path : paths)
        passGate(gate, path);
    for (int m = 0; m < 15; m++)
        set.files[static_cast<size_t>(m)] =
            loadFile(paths[static_cast<size_t>(m)], manifest.slots[static_cast<size_t>(m)], set.tCmb);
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
        describe(set, readManifest(folder));
    }
    catch (const ManifestError& error)
    {
        std::fprintf(stderr, "skyhum: %s (its labels are not shown)\n",
                     printableText(located(folder / manifestName, error.line()) + ": " + error.what()).c_str());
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
    struct Row
    {
        std::array<std::string, 5> columns; // slot, file, format, l, unit
        std::string label;
    };
    std::vector<Row> rows;
    rows.push_back({{"slot", "file", "format", "l", "unit"}, "label"});
    for (int m = 0; m < 15; m++)
    {
        const DataSetFile& file = set.files[static_cast<size_t>(m)];
        const std::string range = file.lowest < 0 ? "-" : std::to_string(file.lowest) + ".." + std::to_string(file.highest);
        auto named = file.path.lexically_relative(set.folder);
        if (named.empty())
            named = file.path.filename();
        rows.push_back({{slotName(m), printableText(named.string()), formatName(file.format), range, unitName(file.unit)},
                        printableText(modelLabel(set, m))});
    }
    // The widths the listing has always had, widened for longer entries.
    std::array<size_t, 5> widths{10, 32, 6, 11, 13};
    for (const Row& row : rows)
        for (size_t c = 0; c < widths.size(); c++)
            widths[c] = std::max(widths[c], printedWidth(row.columns[c]));

    std::vector<std::string> lines;
    char heading[64];
    std::snprintf(heading, sizeof heading, "%g", set.tCmb);
    lines.push_back("set: " + printableText(set.name) + " (" + printableText(set.folder.string()) + "), T_cmb = " +
                    heading + " K");
    for (const Row& row : rows)
    {
        std::string line;
        for (size_t c = 0; c < widths.size(); c++)
            line += padded(row.columns[c], widths[c]) + " ";
        lines.push_back(line + row.label);
    }
    return lines;
}

std::vector<std::string> loudnessWarnings(const DataSet& set)
{
    std::array<double, 15> largest{};
    for (size_t m = 0; m < largest.size(); m++)
        for (const double value : set.files[m].values)
            largest[m] = std::max(largest[m], std::fabs(value));
    std::array<double, 15> sorted = largest;
    std::nth_element(sorted.begin(), sorted.begin() + 7, sorted.end());
    const double median = sorted[7];
    std::vector<std::string> warnings;
    if (median == 0.0)
        return warnings; // most models silent: nothing to compare with
    for (size_t m = 0; m < largest.size(); m++)
    {
        const double ratio = largest[m] / median;
        if (ratio > loudnessRatioLimit)
            warnings.push_back(slotName(static_cast<int>(m)) + " is " + ratioText(ratio) +
                               " times louder than the others: a unit mix-up?");
        else if (largest[m] > 0.0 && ratio < 1.0 / loudnessRatioLimit)
            warnings.push_back(slotName(static_cast<int>(m)) + " is " + ratioText(1.0 / ratio) +
                               " times quieter than the others: a unit mix-up?");
    }
    return warnings;
}
} // namespace skyhum::data
