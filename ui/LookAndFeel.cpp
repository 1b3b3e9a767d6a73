#include "LookAndFeel.h"

#include <memory>

namespace
{
std::unique_ptr<juce::LookAndFeel>& defaultLookAndFeel()
{
    static std::unique_ptr<juce::LookAndFeel> lookAndFeel;
    return lookAndFeel;
}
} // namespace

// The framework lays out text with line breaks by wrapping it at the
// label's width, so a line that is a little too wide in the typeface at
// hand becomes two and the block outgrows the label ("omega baryon" in a
// wide sans-serif). Here the block keeps one row per line, centred as the
// label's justification says, and each line is fitted into its row: drawn
// as it is when it fits, else squeezed horizontally as far as the label's
// minimum horizontal scale allows.
void PanelLookAndFeel::drawLabel(juce::Graphics& g, juce::Label& label)
{
    const juce::String text = label.getText();
    if (!text.containsAnyOf("\r\n") || label.isBeingEdited())
    {
        LookAndFeel_V1::drawLabel(g, label);
        return;
    }

    g.fillAll(label.findColour(juce::Label::backgroundColourId));
    const float alpha = label.isEnabled() ? 1.0f : 0.5f;
    const juce::Font font(getLabelFont(label));
    g.setColour(label.findColour(juce::Label::textColourId).withMultipliedAlpha(alpha));
    g.setFont(font);

    juce::StringArray lines;
    lines.addLines(text);
    const auto area = getLabelBorderSize(label).subtractedFrom(label.getLocalBounds()).toFloat();
    const float blockHeight = font.getHeight() * static_cast<float>(lines.size());
    const juce::Justification justification = label.getJustificationType();
    float top = area.getY();
    if (justification.testFlags(juce::Justification::verticallyCentred))
        top += (area.getHeight() - blockHeight) * 0.5f;
    else if (justification.testFlags(juce::Justification::bottom))
        top += area.getHeight() - blockHeight;
    const juce::Justification row(justification.getOnlyHorizontalFlags() | juce::Justification::verticallyCentred);

    for (const juce::String& line : lines)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText(font, line, area.getX(), top, area.getWidth(), font.getHeight(), row, 1,
                             label.getMinimumHorizontalScale());
        glyphs.draw(g);
        top += font.getHeight();
    }

    g.setColour(label.findColour(juce::Label::outlineColourId).withMultipliedAlpha(alpha));
    g.drawRect(label.getLocalBounds());
}

void installDefaultLookAndFeel()
{
    auto& lookAndFeel = defaultLookAndFeel();
    if (lookAndFeel == nullptr)
        lookAndFeel = std::make_unique<PanelLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel(lookAndFeel.get());
}

void releaseDefaultLookAndFeel()
{
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    defaultLookAndFeel().reset();
}
