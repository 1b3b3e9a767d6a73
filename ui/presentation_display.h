// What the presentation view shows, without the widgets: the words a room
// reads from afar and the spectrum being heard. The program fills it in; the
// view only draws it. Called on the GUI thread.
#pragma once

#include "core/controls.h"

#include <string>
#include <vector>

namespace skyhum::ui
{
struct Presentation
{
    std::string setName;
    // The model in words: "Ω_Λ = 0.7 · Ω_b/Ω_m = 0.16 · closest to our universe".
    std::string model;
    // While one universe plays on its own, its box's knobs as
    // core::knobText writes them ("ω_b = 0.02237"), shown in the model's
    // place; empty otherwise.
    std::vector<std::string> universe;
    // What the knobs leave, on a line of its own under them: for the
    // textbook box, "Ω_m = 0.300 · flat"; empty for the ΛCDM box.
    std::string universeNote;
    bool playing = false;
    float master = static_cast<float>(core::rowOf(core::Control::Master).start);
    // The multipoles that sound.
    int bandLow = static_cast<int>(core::rowOf(core::Control::Band).minimum);
    int bandHigh = static_cast<int>(core::rowOf(core::Control::Band).start);
    // The multipole l of each acoustic peak of the model heard that sounds:
    // inside the band and with a width that keeps it.
    std::vector<int> soundingPeaks;
};

class PresentationDisplay
{
public:
    virtual ~PresentationDisplay() = default;
    virtual void showPresentation(const Presentation& presentation) = 0;
    // The half-complex spectrum of the loop just blended.
    virtual void showSpectrum(const double* spectrum) = 0;
};
} // namespace skyhum::ui
