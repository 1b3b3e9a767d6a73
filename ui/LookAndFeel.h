// The application-wide look-and-feel: the old-school one, installed by the
// control panel and kept until every window and widget is gone. Its one
// change: a label whose text has line breaks squeezes each line to its
// width, as a one-line label does, instead of wrapping it further.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PanelLookAndFeel : public juce::LookAndFeel_V1
{
public:
    void drawLabel(juce::Graphics& g, juce::Label& label) override;
};

void installDefaultLookAndFeel();
void releaseDefaultLookAndFeel();
