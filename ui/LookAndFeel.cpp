#include "LookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace
{
std::unique_ptr<juce::LookAndFeel>& defaultLookAndFeel()
{
    static std::unique_ptr<juce::LookAndFeel> lookAndFeel;
    return lookAndFeel;
}
} // namespace

void installDefaultLookAndFeel()
{
    auto& lookAndFeel = defaultLookAndFeel();
    if (lookAndFeel == nullptr)
        lookAndFeel = std::make_unique<juce::LookAndFeel_V1>();
    juce::LookAndFeel::setDefaultLookAndFeel(lookAndFeel.get());
}

void releaseDefaultLookAndFeel()
{
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    defaultLookAndFeel().reset();
}
