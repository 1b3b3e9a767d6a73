// What the program shows on the control panel, without the widgets: the
// status line, the spectrum being heard, the model sliders' labels, and
// the controls' start-up values. Called on the GUI thread.
#pragma once

#include "osc/show_target.h"

#include <string>

namespace skyhum::ui
{
class PanelDisplay : public osc::ShowTarget
{
public:
    // "loading data files..." while the engine starts, then "ready, push play ->".
    virtual void showLoading() = 0;
    virtual void showReady() = 0;
    // In place of "ready": what may be wrong with the set being played
    // (one model far louder than the others), in full in its tooltip.
    virtual void showWarning(const std::string& warning) = 0;
    // "no audio output": the sound server or device went away while playing.
    // The next Play that works restores the usual text.
    virtual void showNoAudioOutput() = 0;
    // In place of the status: why a data set asked for cannot be played
    // (the set before it plays on), in full in its tooltip.
    virtual void showRefused(const std::string& message) = 0;
    // The half-complex spectrum of the loop just blended.
    virtual void showSpectrum(const double* spectrum) = 0;
    // The tooltips of the configuration and position sliders.
    virtual void showModelLabels(const std::string& configuration, const std::string& position) = 0;
    // The values the controls start at, announced to the listener once the
    // message loop runs, as a user's first moves would be.
    virtual void setStartValues() = 0;
};
} // namespace skyhum::ui
