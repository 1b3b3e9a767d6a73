#include "window_display.h"

namespace skyhum::app
{
// Both views hear of every loop: the one hidden shows the sound heard the
// moment it comes back.
void WindowDisplay::showSpectrum(const double* spectrum)
{
    panel_.showSpectrum(spectrum);
    universe_.showSpectrum(spectrum);
}

void WindowDisplay::showControls(const core::ControlState& state)
{
    panel_.showControls(state);
    universe_.showControls(state);
    if (state.universePoint.has_value() == playing_)
        return;
    playing_ = state.universePoint.has_value();
    universePlays_(playing_);
}
} // namespace skyhum::app
