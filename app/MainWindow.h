// The main window: the control panel in a window titled "Skyhum" (with the
// name of the data set when the user chose one), the program behind it, and
// the window that shows the panel's tooltips.
#pragma once

#include "program.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

class ControlPanel;

class MainWindow : public juce::DocumentWindow
{
public:
    // Builds the panel, then the program (audio, remote control, engine)
    // before the window is shown.
    MainWindow(const skyhum::app::ProgramOptions& options, std::optional<skyhum::data::DataSet> userSet);
    ~MainWindow() override;

    void closeButtonPressed() override;

private:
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

    juce::TooltipWindow tooltips{nullptr, 700};
    ControlPanel* panel = nullptr; // owned as the window's content
    RemoteControlDelivery delivery;
    std::unique_ptr<skyhum::app::Program> program;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainWindow)
};
