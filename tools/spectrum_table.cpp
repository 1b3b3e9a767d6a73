// Writing an emulated spectrum as a plain table.
#include "spectrum_table.h"

#include "core/universe_name.h"

#include <cstdio>

namespace skyhum::render
{
namespace
{
// Enough digits for any double to read back to the same bits.
constexpr int roundTripDigits = 17;
} // namespace

std::string spectrumTable(const std::string& name, const core::UniversePoint& parameters,
                          const std::vector<double>& spectrum, int first)
{
    // The point as /skyhum/state names it, so a header pasted back reads the same.
    std::string table = "# lensed TT spectrum of " + name + " (emulated, l(l+1)C_l/2π)\n# " +
                        core::pointName(parameters) + "\n# l D_l[uK^2]\n";
    char text[64];
    for (std::size_t i = 0; i < spectrum.size(); i++)
    {
        std::snprintf(text, sizeof text, "%zu %.*g\n", static_cast<std::size_t>(first) + i, roundTripDigits,
                      spectrum[i]);
        table += text;
    }
    return table;
}
} // namespace skyhum::render
