// A ring around the control that has the keyboard focus, for someone who
// moves through the panel with Tab. It shows only once Tab has been pressed,
// so that the panel looks as it always has to those who use the mouse.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FocusRing : public juce::Component, private juce::FocusChangeListener
{
public:
    // Lies over the whole of `panel`, takes no clicks, draws nothing yet.
    explicit FocusRing(juce::Component& panel);
    ~FocusRing() override;

    // Tab was pressed: from now on the focused control shows its ring.
    void show();

    void paint(juce::Graphics& g) override;

private:
    void globalFocusChanged(juce::Component* focused) override;

    juce::Component& panel_;
    bool shown_ = false;
    // Where the focused control is on the panel; empty when the focus is
    // outside it.
    juce::Rectangle<int> around_;
};

// The ring itself, around a control at `control`, so that every view that
// marks the control the keys act on marks it alike.
void drawFocusRing(juce::Graphics& g, juce::Rectangle<int> control);
