// The main window: the control panel in a window titled "Skyhum" (with the
// name of the data set when the user chose one), the program behind it, the
// window that shows the panel's tooltips, the keys, the universe view that
// takes the panel's place while one universe plays on its own (U), and the
// presentation view that takes the whole screen in their place (F11).
#pragma once

#include "program.h"
#include "window_display.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

class ControlPanel;
class PresentationView;

class MainWindow : public juce::DocumentWindow, public juce::FileDragAndDropTarget
{
public:
    // Builds the panel, then the program (audio, remote control, engine)
    // before the window is shown; with `present`, opens in presentation view.
    MainWindow(const skyhum::app::ProgramOptions& options, std::optional<skyhum::data::DataSet> userSet,
               bool present);
    ~MainWindow() override;

    void closeButtonPressed() override;
    // The window's keys, when nothing on it has the focus.
    bool keyPressed(const juce::KeyPress& key) override;

    // A folder dropped on the window is played instead of the set playing.
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

private:
    // The window's keys win over a focused widget: this listener is on
    // every widget of the panel, and a widget's listeners hear a key before
    // the widget does (the arrows move the position even when a slider has
    // the focus).
    class Shortcuts : public juce::KeyListener
    {
    public:
        explicit Shortcuts(MainWindow& window) : window_(window) {}
        bool keyPressed(const juce::KeyPress& key, juce::Component*) override { return window_.shortcut(key); }

    private:
        MainWindow& window_;
    };

    // Acts on one of the window's keys and says whether it was one. Each
    // goes through its button or slider, as a mouse would: Space plays or
    // stops, 1 to 5 choose the configuration, Left and Right move the
    // position (by 0.01 with Shift), Up and Down the master volume, Ctrl+O
    // chooses another data set's folder, Ctrl+Q quits; F11 enters or leaves presentation view, Esc leaves it. Tab is
    // left to move the focus, and from then on the panel rings it. U brings
    // the universe view.
    bool shortcut(const juce::KeyPress& key);
    // The keys that act otherwise while a universe plays on its own: Tab
    // chooses the knob (in its view, and in presentation view, which rings
    // its value), the arrows turn the chosen one by its step (a tenth of it
    // with Shift), Esc goes back to the panel.
    bool universeShortcut(const juce::KeyPress& key);
    // Brings the remote control's messages from the OSC server's thread to
    // the GUI thread, where the program acts on them.
    class RemoteControlDelivery : private juce::AsyncUpdater
    {
    public:
        ~RemoteControlDelivery() override { cancelPendingUpdate(); }
        void wake() { triggerAsyncUpdate(); }
        void deliverTo(skyhum::app::Program* program) { program_ = program; }

    private:
        void handleAsyncUpdate() override
        {
            if (program_ != nullptr)
                program_->deliverRemoteControl();
        }
        skyhum::app::Program* program_ = nullptr;
    };

    // Asks the program a few times a second whether the audio output went
    // away: PortAudio tells no thread of it, it only leaves the stream
    // inactive.
    class AudioOutputWatch : private juce::Timer
    {
    public:
        ~AudioOutputWatch() override { stopTimer(); }
        void watch(skyhum::app::Program* program)
        {
            program_ = program;
            if (program_ != nullptr)
                startTimer(skyhum::app::Program::audioOutputWatchMilliseconds);
            else
                stopTimer();
        }

    private:
        void timerCallback() override
        {
            if (program_ != nullptr)
                program_->watchAudioOutput();
        }
        skyhum::app::Program* program_ = nullptr;
    };

    // Brings word of a set made ready on the loader's thread to the GUI
    // thread.
    class SwitchDelivery : private juce::AsyncUpdater
    {
    public:
        explicit SwitchDelivery(MainWindow& window) : window_(window) {}
        ~SwitchDelivery() override { cancelPendingUpdate(); }
        void wake() { triggerAsyncUpdate(); }
        void stop() { stopped_ = true; }

    private:
        void handleAsyncUpdate() override { deliver(); }
        void deliver();
        MainWindow& window_;
        bool stopped_ = false;
    };

    // The window's content: the panel, or the universe view, at its own
    // size and, while presenting, the presentation view over all of it. The panel never leaves the
    // window: its OpenGL view is only hidden, because an OpenGL context
    // taken off its window leaves the window a dangling listener.
    class Content : public juce::Component
    {
    public:
        void resized() override;
    };

    // The panel, or in its place the presentation view over the whole
    // screen. Leaving gives back the window's bounds and the panel as it was.
    void present(bool on);
    bool presenting() const { return presentation != nullptr; }
    // Shows the view the window stands on: the presentation view while
    // presenting, else the universe view while a universe plays alone, else
    // the panel. The others are hidden, never taken off the window.
    void showChosenView();

    // Whether the universe view is the one shown when not presenting.
    bool universeShown = false;

    juce::TooltipWindow tooltips{nullptr, 700};
    Shortcuts shortcuts{*this};
    Content content;
    std::unique_ptr<ControlPanel> panel;
    std::unique_ptr<UniverseView> universeView;
    std::unique_ptr<skyhum::app::WindowDisplay> display;
    std::unique_ptr<PresentationView> presentation;
    RemoteControlDelivery delivery;
    AudioOutputWatch audioWatch;
    SwitchDelivery switchDelivery{*this};
    std::unique_ptr<juce::FileChooser> chooser;
    std::unique_ptr<skyhum::app::Program> program;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainWindow)
};
