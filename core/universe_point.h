// One universe as it plays on its own: a point of the ΛCDM box (seven
// parameters) or of the textbook box (Ω_Λ, f_b, Ω_k), whichever its text
// was written in. Everything above the emulators carries a universe as this
// one type, so that the knobs, the state, the names and the sound ask which
// box it is in once, here, rather than each guessing from its numbers.
#pragma once

#include "emulator/parameters.h"
#include "emulator/textbook_parameters.h"

namespace skyhum::core
{
enum class UniverseBox
{
    lambdaCdm,
    textbook,
};

// Only the member of the box it is in means anything; the other keeps its
// defaults and is never read.
struct UniversePoint
{
    UniverseBox box = UniverseBox::lambdaCdm;
    emulator::Parameters lambdaCdm{};
    emulator::TextbookParameters textbook{};

    // The same box, and the same values in it.
    bool operator==(const UniversePoint& other) const
    {
        if (box != other.box)
            return false;
        return box == UniverseBox::lambdaCdm ? lambdaCdm.values() == other.lambdaCdm.values()
                                             : textbook.values() == other.textbook.values();
    }
    bool operator!=(const UniversePoint& other) const { return !(*this == other); }
};

inline UniversePoint lambdaCdmPoint(const emulator::Parameters& parameters)
{
    UniversePoint point;
    point.lambdaCdm = parameters;
    return point;
}

inline UniversePoint textbookPoint(const emulator::TextbookParameters& parameters)
{
    UniversePoint point;
    point.box = UniverseBox::textbook;
    point.textbook = parameters;
    return point;
}
} // namespace skyhum::core
