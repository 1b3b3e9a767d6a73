// Both boxes' emulators behind one call: a universe's spectrum on the
// engine's bins, whichever box it is of. Each emulator is made from the
// shipped weights the first time a universe of its box is asked for, so a
// process that computes only ΛCDM universes never reads the textbook's
// weights, and the other way round.
#pragma once

#include "shipped_weights.h"
#include "universe_point.h"

#include "emulator/emulator.h"
#include "emulator/textbook_emulator.h"

#include <memory>
#include <vector>

namespace skyhum::core
{
// One thread at a time; the weights outlive it.
class UniverseEmulators
{
public:
    explicit UniverseEmulators(ShippedWeights& weights);

    // emulatedBins of the point, by its box's emulator. Throws
    // emulator::WeightsError when that box's weights cannot be read (the
    // next ask tries again), emulator::OutsideBoxError outside the box.
    std::vector<double> bins(const UniversePoint& point);

    // The box's emulator, made now if it was not yet.
    emulator::Emulator& lambdaCdm();
    emulator::TextbookEmulator& textbook();

private:
    ShippedWeights& weights_;
    std::unique_ptr<emulator::Emulator> lambdaCdm_;
    std::unique_ptr<emulator::TextbookEmulator> textbook_;
};
} // namespace skyhum::core
