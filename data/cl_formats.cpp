// Format and unit names, and choosing a format by probing a file's content.
#include "cl_formats.h"

namespace skyhum::data
{
namespace
{
struct FormatEntry
{
    SpectrumFormat format;
    const char* name;
    bool (*probe)(std::string_view);
};

// In the order they are tried: header formats first, since the rows of a
// fixed-column file also make a plain table.
const FormatEntry formatTable[] = {
    {SpectrumFormat::Class, "class", probeClass},
    {SpectrumFormat::Camb, "camb", probeCamb},
    {SpectrumFormat::FixedColumn, "fixed", probeFixedColumn},
    {SpectrumFormat::Table, "table", probeTable},
};

struct UnitEntry
{
    SpectrumUnit unit;
    const char* name;
};

const UnitEntry unitTable[] = {
    {SpectrumUnit::MicroKelvin2, "uK2"},
    {SpectrumUnit::Kelvin2, "K2"},
    {SpectrumUnit::Dimensionless, "dimensionless"},
};
} // namespace

const char* formatName(SpectrumFormat format)
{
    // Not in the table, which is what a manifest may ask for.
    if (format == SpectrumFormat::Emulated)
        return "emulated";
    for (const auto& entry : formatTable)
        if (entry.format == format)
            return entry.name;
    return "?";
}

bool formatFromName(const std::string& name, SpectrumFormat& format)
{
    for (const auto& entry : formatTable)
        if (name == entry.name)
        {
            format = entry.format;
            return true;
        }
    return false;
}

const char* unitName(SpectrumUnit unit)
{
    for (const auto& entry : unitTable)
        if (entry.unit == unit)
            return entry.name;
    return "?";
}

bool unitFromName(const std::string& name, SpectrumUnit& unit)
{
    for (const auto& entry : unitTable)
        if (name == entry.name)
        {
            unit = entry.unit;
            return true;
        }
    return false;
}

std::optional<SpectrumFormat> detectFormat(std::string_view head)
{
    for (const auto& entry : formatTable)
        if (entry.probe(head))
            return entry.format;
    return std::nullopt;
}

SpectrumRead readSpectrum(SpectrumFormat format, std::string_view bytes, const std::string& column, bool binned)
{
    switch (format)
    {
    case SpectrumFormat::FixedColumn:
        return readFixedColumn(bytes);
    case SpectrumFormat::Class:
        return readClass(bytes, column, binned);
    case SpectrumFormat::Camb:
        return readCamb(bytes, column, binned);
    case SpectrumFormat::Table:
        break;
    case SpectrumFormat::Emulated:
        throw SpectrumError(0, "an emulated spectrum has no file to read");
    }
    return readTable(bytes, binned);
}
} // namespace skyhum::data
