/*
 * Listens to focus changes on the whole desktop and, once show() has switched it on, frames the
 * focused control if it lies inside the panel.
 */
#include "FocusRing.h"

namespace
{
const juce::Colour ringColour(0xffffb000);
constexpr float ringThickness = 2.0f;
constexpr int ringGap = 2;
} // namespace

FocusRing::FocusRing(juce::Component& panel) : panel_(panel)
{
    setInterceptsMouseClicks(false, false);
    setAlwaysOnTop(true);
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

FocusRing::~FocusRing()
{
    juce::Desktop::getInstance().removeFocusChangeListener(this);
}

void FocusRing::show()
{
    if (shown_)
        return;
    shown_ = true;
    // The focus was probably set before the ring was switched on, so the current one is looked up
    // instead of waiting for the next change.
    globalFocusChanged(juce::Component::getCurrentlyFocusedComponent());
}

void FocusRing::globalFocusChanged(juce::Component* focused)
{
    if (!shown_)
        return;
    around_ = focused != nullptr && panel_.isParentOf(focused)
                  ? panel_.getLocalArea(focused, focused->getLocalBounds())
                  : juce::Rectangle<int>();
    repaint();
}

void FocusRing::paint(juce::Graphics& g)
{
    if (!shown_ || around_.isEmpty())
        return;
    drawFocusRing(g, around_);
}

void drawFocusRing(juce::Graphics& g, juce::Rectangle<int> control)
{
    g.setColour(ringColour);
    // A control of 71 by 24 at (282, 310) gets a frame of 75 by 28 at (280, 308); the line is
    // drawn inwards and just clears it.
    g.drawRect(control.expanded(ringGap).toFloat(), ringThickness);
}
