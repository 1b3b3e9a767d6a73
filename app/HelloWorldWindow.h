// The main window: the control panel in a window titled "Skyhum".
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class HelloWorldWindow : public juce::DocumentWindow
{
public:
    HelloWorldWindow();
    ~HelloWorldWindow() override;

    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HelloWorldWindow)
};
