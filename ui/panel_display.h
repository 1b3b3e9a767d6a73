// What the program shows on the control panel, without the widgets: the
// status line, the spectrum being heard, the model sliders' labels, and
// where the controls stand. The panel only shows; what a hand does on it
// goes to a core::ShowTarget. Called on the GUI thread.
#pragma once

#include "core/control_state.h"

#include <string>

namespace skyhum::ui
{
class PanelDisplay
{
public:
    virtual ~PanelDisplay() = default;
    // "loading data files..." while the engine starts, then "ready, push play ->".
    virtual void showLoading() = 0;
    virtual void showReady() = 0;
    // In place of "ready": what may be wrong with the set being played
    // (one model far louder than the others), in full in its tooltip.
    virtual void showWarning(const std::string& warning) = 0;
    // "no audio output": the sound server or device went away while playing.
    // The next Play that works restores the usual text.
    virtual void showNoAudioOutput() = 0;
    // In place of the status: why a data set or a universe asked for
    // cannot be played (what played before plays on), in full in its
    // tooltip.
    virtual void showRefused(const std::string& message) = 0;
    // The half-complex spectrum of the loop just blended.
    virtual void showSpectrum(const double* spectrum) = 0;
    // The tooltips of the configuration and position sliders.
    virtual void showModelLabels(const std::string& configuration, const std::string& position) = 0;
    // Where the controls stand: the sliders move there without telling
    // anyone, and their tooltips say the new values.
    virtual void showControls(const core::ControlState& state) = 0;
    // Whether Play started the sound: "no audio output" when it did not;
    // when it did, the usual text in place of an earlier "no audio output".
    virtual void showPlayStarted(bool started) = 0;
    // Whether the sound plays, after every Play and Stop and a lost output.
    // The panel says it by the sound alone (it stays as it always looked);
    // the universe view says it in words.
    virtual void showPlaying(bool /*playing*/) {}
};
} // namespace skyhum::ui
