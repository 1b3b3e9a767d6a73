// What the control panel tells the program: each user's move once its
// control has taken it (limited, snapped), whether it came from the mouse,
// the keyboard or the remote control. Called on the GUI thread.
#pragma once

#include <string>

namespace skyhum::ui
{
class PanelListener
{
public:
    virtual ~PanelListener() = default;

    // Play and Stop. Play returns false when no sound could be started.
    virtual bool playPressed() = 0;
    virtual void stopPressed() = 0;
    virtual bool playing() const = 0;

    virtual void masterMoved(float gain) = 0;
    // Configuration 1..5 and position 0..2: the model to blend.
    virtual void modelMoved(int configuration, float position) = 0;
    // The band and the peak-width factor a synthesis pass is to use.
    virtual void synthesisMoved(int bandLow, int bandHigh, double peakWidthFactor) = 0;
    // Some control changed, by whatever means (after the calls above).
    virtual void controlsChanged() = 0;

    // The name of the data set being played, as remote controllers see it.
    virtual std::string dataSetName() const = 0;
};
} // namespace skyhum::ui
