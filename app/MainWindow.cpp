// The main window: its frame, its panel, the program behind them, and its
// closing.
#include "MainWindow.h"
#include "window_name.h"

#include "ui/ControlPanel.h"

namespace
{
// "Skyhum", followed by the set's name when the user chose a set.
juce::String windowTitle(const std::optional<skyhum::data::DataSet>& userSet)
{
    if (!userSet)
        return "Skyhum";
    return juce::String("Skyhum - ") + juce::String::fromUTF8(userSet->name.c_str());
}
} // namespace

MainWindow::MainWindow(const skyhum::app::ProgramOptions& options, std::optional<skyhum::data::DataSet> userSet)
    : juce::DocumentWindow(windowTitle(userSet), juce::Colours::lightgrey, juce::DocumentWindow::allButtons, true)
{
    panel = new ControlPanel();
    setContentOwned(panel, true);
    program = std::make_unique<skyhum::app::Program>(*panel, options, std::move(userSet),
                                                     [this] { delivery.wake(); });
    panel->setListener(program.get());
    delivery.deliverTo(program.get());
    centreWithSize(getWidth(), getHeight());
    setWindowManagerName(*this, getName());
    setVisible(true);
}

MainWindow::~MainWindow()
{
    // Nothing reaches the program once it starts going; it goes before the
    // widgets its remote control moves.
    delivery.deliverTo(nullptr);
    panel->setListener(nullptr);
    program = nullptr;
    clearContentComponent();
}

void MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::quit();
}
