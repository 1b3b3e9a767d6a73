// The main window: the control panel in a window titled "Skyhum" (with the
// name of the data set when the user chose one), and the window that shows
// the panel's tooltips.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class HelloWorldWindow : public juce::DocumentWindow
{
public:
    HelloWorldWindow();
    ~HelloWorldWindow() override;

    void closeButtonPressed() override;

private:
    juce::TooltipWindow tooltips{nullptr, 700};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HelloWorldWindow)
};
