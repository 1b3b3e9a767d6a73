// The main window: its frame, its panel and its closing.
#include "HelloWorldWindow.h"
#include "window_name.h"

#include "ui/CMBComponent.h"

#include "data/data_set.h"

namespace
{
// "Skyhum", followed by the set's name when the user chose a set.
juce::String windowTitle()
{
    const auto* set = skyhum::data::userDataSet();
    if (set == nullptr)
        return "Skyhum";
    return juce::String("Skyhum - ") + juce::String::fromUTF8(set->name.c_str());
}
} // namespace

HelloWorldWindow::HelloWorldWindow()
    : juce::DocumentWindow(windowTitle(), juce::Colours::lightgrey, juce::DocumentWindow::allButtons, true)
{
    // The panel's constructor brings the whole system up before the window
    // is shown.
    setContentOwned(new CMBComponent(), true);
    centreWithSize(getWidth(), getHeight());
    setWindowManagerName(*this, getName());
    setVisible(true);
}

HelloWorldWindow::~HelloWorldWindow()
{
    clearContentComponent();
}

void HelloWorldWindow::closeButtonPressed()
{
    juce::JUCEApplication::quit();
}
