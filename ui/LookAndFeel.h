// The application-wide look-and-feel: the old-school one, installed by the
// control panel and kept until every window and widget is gone. Its
// changes: a label whose text has line breaks squeezes each line to its
// width, as a one-line label does, instead of wrapping it further; and a
// label, tooltip or window title holding a character the typeface lacks
// (a set's "w₀") is drawn in a face that has it (see glyph_fallback.h).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PanelLookAndFeel : public juce::LookAndFeel_V1
{
public:
    void drawLabel(juce::Graphics& g, juce::Label& label) override;
    juce::Font getLabelFont(juce::Label& label) override;
    juce::Rectangle<int> getTooltipBounds(const juce::String& text, juce::Point<int> screenPosition,
                                          juce::Rectangle<int> parentArea) override;
    void drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height) override;
    void drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h, int titleSpaceX,
                                    int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
};

void installDefaultLookAndFeel();
void releaseDefaultLookAndFeel();
