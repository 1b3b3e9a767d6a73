// The main window: its frame, its panel, the program behind them, its keys,
// presentation view, and its closing.
#include "MainWindow.h"
#include "window_name.h"

#include "ui/ControlPanel.h"
#include "ui/PresentationView.h"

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

MainWindow::MainWindow(const skyhum::app::ProgramOptions& options, std::optional<skyhum::data::DataSet> userSet,
                       bool present)
    : juce::DocumentWindow(windowTitle(userSet), juce::Colours::lightgrey, juce::DocumentWindow::allButtons, true)
{
    panel = std::make_unique<ControlPanel>();
    setContentNonOwned(panel.get(), true);
    program = std::make_unique<skyhum::app::Program>(*panel, options, std::move(userSet),
                                                     [this] { delivery.wake(); });
    panel->setListener(program.get());
    delivery.deliverTo(program.get());
    centreWithSize(getWidth(), getHeight());
    setWindowManagerName(*this, getName());
    setVisible(true);
    // The panel's start values reach the program through messages posted
    // while it was made; this one comes after them, so the launch's values
    // move the sliders from where the start left them, as a hand would.
    juce::MessageManager::callAsync([window = juce::Component::SafePointer<MainWindow>(this)] {
        if (window != nullptr)
            window->program->applyStartSettings();
    });
    if (present)
        this->present(true);
}

MainWindow::~MainWindow()
{
    // Nothing reaches the program once it starts going; it goes before the
    // widgets its remote control moves.
    delivery.deliverTo(nullptr);
    program->setPresentation(nullptr);
    panel->setListener(nullptr);
    program = nullptr;
    if (presenting())
        juce::Desktop::getInstance().setKioskModeComponent(nullptr, false);
    clearContentComponent();
}

void MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::quit();
}

bool MainWindow::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::spaceKey)
    {
        // What the buttons do: the panel forwards it to the program.
        if (program->playing())
            panel->stop();
        else
            panel->play();
        return true;
    }
    if (key == juce::KeyPress::F11Key)
    {
        present(!presenting());
        return true;
    }
    if (key == juce::KeyPress::escapeKey && presenting())
    {
        present(false);
        return true;
    }
    return juce::DocumentWindow::keyPressed(key);
}

void MainWindow::present(bool on)
{
    if (on == presenting())
        return;
    auto& desktop = juce::Desktop::getInstance();
    if (on)
    {
        presentation = std::make_unique<PresentationView>();
        setContentNonOwned(presentation.get(), false);
        desktop.setKioskModeComponent(this, false);
        program->setPresentation(presentation.get());
        // Keys come to the window through the view, whatever had focus.
        presentation->grabKeyboardFocus();
    }
    else
    {
        program->setPresentation(nullptr);
        // Gives the window back its bounds; the panel then fills it as before.
        desktop.setKioskModeComponent(nullptr, false);
        setContentNonOwned(panel.get(), false);
        presentation = nullptr;
    }
}
