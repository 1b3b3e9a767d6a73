#include "LookAndFeel.h"

#include "glyph_fallback.h"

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

juce::Font PanelLookAndFeel::getLabelFont(juce::Label& label)
{
    return fontWithGlyphsFor(LookAndFeel_V1::getLabelFont(label), label.getText());
}

namespace
{
// The tooltip's text as the framework lays it out (13-point bold, lines
// balanced within 400 pixels), in a face with every character it holds.
juce::TextLayout tooltipLayout(const juce::String& text, juce::Colour colour)
{
    constexpr float fontSize = 13.0f;
    constexpr float widest = 400.0f;
    juce::AttributedString attributed;
    attributed.setJustification(juce::Justification::centred);
    attributed.append(text, fontWithGlyphsFor(juce::Font(fontSize, juce::Font::bold), text), colour);
    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths(attributed, widest);
    return layout;
}
} // namespace

// As the framework places and draws a tooltip, with the layout above.
juce::Rectangle<int> PanelLookAndFeel::getTooltipBounds(const juce::String& text, juce::Point<int> screenPosition,
                                                        juce::Rectangle<int> parentArea)
{
    const juce::TextLayout layout = tooltipLayout(text, juce::Colours::black);
    const auto w = static_cast<int>(layout.getWidth() + 14.0f);
    const auto h = static_cast<int>(layout.getHeight() + 6.0f);
    return juce::Rectangle<int>(screenPosition.x > parentArea.getCentreX() ? screenPosition.x - (w + 12)
                                                                           : screenPosition.x + 24,
                                screenPosition.y > parentArea.getCentreY() ? screenPosition.y - (h + 6)
                                                                           : screenPosition.y + 6,
                                w, h)
        .constrainedWithin(parentArea);
}

void PanelLookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll(findColour(juce::TooltipWindow::backgroundColourId));
    g.setColour(findColour(juce::TooltipWindow::outlineColourId));
    g.drawRect(0, 0, width, height, 1);
    tooltipLayout(text, findColour(juce::TooltipWindow::textColourId))
        .draw(g, juce::Rectangle<float>(static_cast<float>(width), static_cast<float>(height)));
}

// The framework makes the title's font inside its drawing, from the default
// sans-serif face; for a title that needs another face, that face stands in
// as the default while the title is drawn.
void PanelLookAndFeel::drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                  int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                                  bool drawTitleTextOnLeft)
{
    const juce::Font usual(static_cast<float>(h) * 0.65f, juce::Font::bold);
    const juce::Font needed = fontWithGlyphsFor(usual, window.getName());
    if (needed.getTypefaceName() == usual.getTypefaceName())
    {
        LookAndFeel_V1::drawDocumentWindowTitleBar(window, g, w, h, titleSpaceX, titleSpaceW, icon, drawTitleTextOnLeft);
        return;
    }
    // Nothing else sets this look-and-feel's default face, so "none" (the
    // toolkit's own choice) is what it goes back to.
    setDefaultSansSerifTypefaceName(needed.getTypefaceName());
    LookAndFeel_V1::drawDocumentWindowTitleBar(window, g, w, h, titleSpaceX, titleSpaceW, icon, drawTitleTextOnLeft);
    setDefaultSansSerifTypefaceName({});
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
