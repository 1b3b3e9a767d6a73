// The main window: its frame, its panel and its closing.
#include "HelloWorldWindow.h"
#include "window_name.h"

#include "ui/CMBComponent.h"

HelloWorldWindow::HelloWorldWindow()
    : juce::DocumentWindow("Skyhum", juce::Colours::lightgrey, juce::DocumentWindow::allButtons, true)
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
