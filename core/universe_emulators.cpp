// Choosing the emulator of a universe's box, and making it when first needed.
#include "universe_emulators.h"

#include "emulated_bins.h"

namespace skyhum::core
{
// Only binds the reference; both emulator pointers start empty and no weights are asked for here.
UniverseEmulators::UniverseEmulators(ShippedWeights& weights) : weights_(weights) {}

std::vector<double> UniverseEmulators::bins(const UniversePoint& point)
{
    // The point's parameters for the other box are ignored, whatever they hold.
    if (point.box == UniverseBox::textbook)
        return emulatedBins(textbook(), point.textbook);
    return emulatedBins(lambdaCdm(), point.lambdaCdm);
}

emulator::Emulator& UniverseEmulators::lambdaCdm()
{
    // The pointer is assigned only after the weights and the construction have both succeeded, so
    // a throw leaves it empty and the next call starts over.
    if (!lambdaCdm_)
        lambdaCdm_ = std::make_unique<emulator::Emulator>(*weights_.get());
    return *lambdaCdm_;
}

emulator::TextbookEmulator& UniverseEmulators::textbook()
{
    if (!textbook_)
        textbook_ = std::make_unique<emulator::TextbookEmulator>(*weights_.textbook());
    // Nothing here resets the pointer once set, so later calls return the same emulator.
    return *textbook_;
}
} // namespace skyhum::core
