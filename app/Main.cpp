// Skyhum: the application object and the entry point.
#include "HelloWorldWindow.h"
#include "ui/LookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class JUCEHelloWorldApplication : public juce::JUCEApplication
{
public:
    JUCEHelloWorldApplication() = default;
    ~JUCEHelloWorldApplication() override = default;

    void initialise(const juce::String&) override
    {
        mainWindow = std::make_unique<HelloWorldWindow>();
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        // Only now that every widget is gone may the look-and-feel go.
        releaseDefaultLookAndFeel();
    }

    const juce::String getApplicationName() override { return "Skyhum"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted(const juce::String&) override {}

private:
    std::unique_ptr<HelloWorldWindow> mainWindow;
};

START_JUCE_APPLICATION(JUCEHelloWorldApplication)
