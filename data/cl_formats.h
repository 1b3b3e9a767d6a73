// The spectrum file formats a data set may hold: one small probe and one
// reader per format (each in a file of its own), and detection by content.
#pragma once

#include "cl_file.h"

#include <optional>
#include <string>
#include <string_view>

namespace skyhum::data
{
// Probes look at the start of a file's bytes (at most its first few
// kilobytes) and say whether it looks like their format.
bool probeFixedColumn(std::string_view head);
bool probeClass(std::string_view head);
bool probeCamb(std::string_view head);
bool probeTable(std::string_view head);

// The format of a file, from its first bytes; none when no probe accepts it.
// Header formats come first, since a fixed-column file is also a table.
std::optional<SpectrumFormat> detectFormat(std::string_view head);

// Readers of a whole file (bytes as stored). They check every line and throw
// SpectrumError for the first fault. `column` names the column to play in
// formats whose header names columns; empty means TT. `binned`: the l
// column holds bin centres (see readRows); the fixed-column layout has none.
SpectrumRead readFixedColumn(std::string_view bytes);
SpectrumRead readClass(std::string_view bytes, const std::string& column, bool binned = false);
SpectrumRead readCamb(std::string_view bytes, const std::string& column, bool binned = false);
SpectrumRead readTable(std::string_view bytes, bool binned = false);

SpectrumRead readSpectrum(SpectrumFormat format, std::string_view bytes, const std::string& column,
                          bool binned = false);
} // namespace skyhum::data
