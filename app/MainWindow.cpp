// The main window: its frame, its panel and universe view, the program
// behind them, its keys, presentation view, and its closing.
#include "MainWindow.h"
#include "window_name.h"

#include "ui/ControlPanel.h"
#include "ui/PresentationView.h"
#include "ui/UniverseView.h"
#include "ui/key_moves.h"

namespace
{
void listenToKeysOfEvery(juce::Component& widget, juce::KeyListener& listener)
{
    widget.addKeyListener(&listener);
    for (auto* part : widget.getChildren())
        listenToKeysOfEvery(*part, listener);
}

void stopListeningToKeys(juce::Component& widget, juce::KeyListener& listener)
{
    widget.removeKeyListener(&listener);
    for (auto* part : widget.getChildren())
        stopListeningToKeys(*part, listener);
}

} // namespace

MainWindow::MainWindow(const skyhum::app::ProgramOptions& options, std::optional<skyhum::data::DataSet> userSet,
                       bool present)
    : juce::DocumentWindow(windowTitle(userSet ? &userSet->name : nullptr), juce::Colours::lightgrey,
                           juce::DocumentWindow::allButtons, true)
{
    panel = std::make_unique<ControlPanel>();
    listenToKeysOfEvery(*panel, shortcuts);
    content.addAndMakeVisible(*panel);
    // Made after the panel, under the look the panel installs.
    universeView = std::make_unique<UniverseView>();
    listenToKeysOfEvery(*universeView, shortcuts);
    content.addChildComponent(*universeView);
    content.setSize(panel->getWidth(), panel->getHeight());
    setContentNonOwned(&content, true);
    display = std::make_unique<skyhum::app::WindowDisplay>(*panel, *universeView, [this](bool plays) {
        universeShown = plays;
        showChosenView();
    });
    program = std::make_unique<skyhum::app::Program>(*display, options, std::move(userSet),
                                                     [this] { delivery.wake(); },
                                                     [this] { switchDelivery.wake(); });
    panel->setTarget(program.get());
    universeView->setTarget(program.get());
    // A universe the launch plays alone has its knobs out from the start.
    display->showControls(program->controls());
    delivery.deliverTo(program.get());
    audioWatch.watch(program.get());
    centreWithSize(getWidth(), getHeight());
    setWindowManagerName(*this, getName());
    setVisible(true);
    universeView->focusChosenKnob();
    // The program made, the launch's values are in effect; presentation view
    // comes after, on a window that is on screen.
    if (present)
        juce::MessageManager::callAsync([window = juce::Component::SafePointer<MainWindow>(this)] {
            if (window != nullptr)
                window->present(true);
        });
}

MainWindow::~MainWindow()
{
    // Nothing reaches the program once it starts going; it goes before the
    // widgets its remote control moves.
    delivery.deliverTo(nullptr);
    audioWatch.watch(nullptr);
    switchDelivery.stop();
    chooser = nullptr;
    program->setPresentation(nullptr);
    panel->setTarget(nullptr);
    universeView->setTarget(nullptr);
    stopListeningToKeys(*panel, shortcuts);
    stopListeningToKeys(*universeView, shortcuts);
    program = nullptr;
    if (presenting())
        juce::Desktop::getInstance().setKioskModeComponent(nullptr, false);
    clearContentComponent();
    presentation = nullptr;
    display = nullptr;
    universeView = nullptr;
    panel = nullptr;
}

// The panel and the universe view keep their own size at the top left; the
// presentation view, when there is one, covers the whole window.
void MainWindow::Content::resized()
{
    for (auto* child : getChildren())
        if (dynamic_cast<PresentationView*>(child) != nullptr)
            child->setBounds(getLocalBounds());
}

void MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::quit();
}

bool MainWindow::keyPressed(const juce::KeyPress& key)
{
    return shortcut(key) || juce::DocumentWindow::keyPressed(key);
}

bool MainWindow::shortcut(const juce::KeyPress& key)
{
    if (program->universePlaying() && universeShortcut(key))
        return true;
    if (key.getKeyCode() == juce::KeyPress::tabKey)
    {
        panel->showFocusRing();
        return false; // the focus moves on as usual
    }
    if (key == juce::KeyPress::spaceKey)
    {
        if (program->playing())
            program->stop();
        else
            program->play();
        return true;
    }
    if (const auto move = skyhum::ui::keyMove(key))
    {
        if (move->stepped)
            program->nudge(move->control, move->value);
        else
            program->setValue(move->control, move->value);
        return true;
    }
    if (key == juce::KeyPress('o', juce::ModifierKeys::commandModifier, 0))
    {
        chooser = std::make_unique<juce::FileChooser>("Play another data set", juce::File(), juce::String());
        chooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                             [window = juce::Component::SafePointer<MainWindow>(this)](const juce::FileChooser& c) {
                                 const juce::File folder = c.getResult();
                                 if (window != nullptr && folder != juce::File())
                                     window->program->switchDataSet(folder.getFullPathName().toStdString());
                             });
        return true;
    }
    if (key == juce::KeyPress('q', juce::ModifierKeys::commandModifier, 0))
    {
        closeButtonPressed();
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
    if (key == juce::KeyPress('u'))
    {
        program->enterUniverse();
        return true;
    }
    return false;
}

bool MainWindow::universeShortcut(const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    if (modifiers.isCommandDown() || modifiers.isAltDown())
        return false;
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::tabKey)
    {
        // In presentation view too, where the value it chose is ringed.
        universeView->chooseNextKnob(!modifiers.isShiftDown());
        if (presenting())
            presentation->showChosenKnob(universeView->chosenPlace());
        return true;
    }
    if (code == juce::KeyPress::rightKey || code == juce::KeyPress::upKey)
    {
        universeView->turnChosenKnob(1, modifiers.isShiftDown());
        return true;
    }
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::downKey)
    {
        universeView->turnChosenKnob(-1, modifiers.isShiftDown());
        return true;
    }
    // In presentation view Esc leaves it first, back to the knobs.
    if (code == juce::KeyPress::escapeKey && !presenting())
    {
        program->leaveUniverse();
        return true;
    }
    return false;
}

bool MainWindow::isInterestedInFileDrag(const juce::StringArray& files)
{
    return files.size() == 1 && juce::File(files[0]).isDirectory();
}

void MainWindow::filesDropped(const juce::StringArray& files, int, int)
{
    if (isInterestedInFileDrag(files))
        program->switchDataSet(files[0].toStdString());
}

void MainWindow::SwitchDelivery::deliver()
{
    if (stopped_)
        return;
    switch (window_.program->deliverLoadedSet())
    {
    case skyhum::app::SwitchProgress::Switched:
    {
        // The title a launch with this set would show.
        const std::string name = window_.program->dataSetName();
        const juce::String title = windowTitle(window_.program->chosenSet() ? &name : nullptr);
        window_.setName(title);
        setWindowManagerName(window_, title);
        return;
    }
    case skyhum::app::SwitchProgress::None:
    case skyhum::app::SwitchProgress::Refused:
        return;
    }
}

void MainWindow::present(bool on)
{
    if (on == presenting())
        return;
    auto& desktop = juce::Desktop::getInstance();
    if (on)
    {
        presentation = std::make_unique<PresentationView>();
        showChosenView();
        content.addAndMakeVisible(*presentation);
        desktop.setKioskModeComponent(this, false);
        content.resized();
        program->setPresentation(presentation.get());
        presentation->showChosenKnob(universeView->chosenPlace());
        // Keys come to the window through the view, whatever had focus.
        presentation->grabKeyboardFocus();
    }
    else
    {
        program->setPresentation(nullptr);
        // Gives the window back its bounds, and the panel its place in it.
        desktop.setKioskModeComponent(nullptr, false);
        content.removeChildComponent(presentation.get());
        presentation = nullptr;
        showChosenView();
    }
}

void MainWindow::showChosenView()
{
    panel->setVisible(!presenting() && !universeShown);
    universeView->setVisible(!presenting() && universeShown);
    if (universeView->isVisible())
        universeView->focusChosenKnob();
}
