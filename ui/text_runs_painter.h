// Draws a label's runs (text_runs.h) with JUCE: subscripts smaller and
// lowered. Header only, so that the desktop's JUCE build and the render
// tool's each compile it against their own modules.
#pragma once

#include "text_runs.h"

#include <juce_graphics/juce_graphics.h>

namespace skyhum::ui
{
// Draws `utf8` on one line in `box`, centred vertically and placed across
// it as `justification` says; shrinks the font to fit the box's width. Text
// without subscripts that fits is drawn exactly as Graphics::drawText draws it.
inline void drawTextRuns(juce::Graphics& g, const std::string& utf8, juce::Rectangle<float> box, juce::Font font,
                         juce::Justification justification)
{
    const std::vector<TextRun> runs = textRuns(utf8);
    if (runs.empty())
        return;
    if (runs.size() == 1 && !runs.front().subscript
        && font.getStringWidthFloat(juce::String::fromUTF8(utf8.c_str())) <= box.getWidth())
    {
        g.setFont(font);
        g.drawText(juce::String::fromUTF8(utf8.c_str()), box, justification, false);
        return;
    }
    const auto fontOf = [&font](const TextRun& run) {
        return run.subscript ? font.withHeight(font.getHeight() * subscriptScale) : font;
    };
    const auto widthOf = [&] {
        float width = 0.0f;
        for (const TextRun& run : runs)
            width += fontOf(run).getStringWidthFloat(juce::String::fromUTF8(run.utf8.c_str()));
        return width;
    };
    float width = widthOf();
    if (width > box.getWidth() && width > 0.0f)
    {
        font = font.withHeight(font.getHeight() * box.getWidth() / width);
        width = widthOf();
    }
    float x = box.getX();
    if (justification.testFlags(juce::Justification::horizontallyCentred))
        x += (box.getWidth() - width) / 2;
    else if (justification.testFlags(juce::Justification::right))
        x += box.getWidth() - width;
    for (const TextRun& run : runs)
    {
        const juce::Font runFont = fontOf(run);
        const juce::String text = juce::String::fromUTF8(run.utf8.c_str());
        const float runWidth = runFont.getStringWidthFloat(text);
        const float drop = run.subscript ? font.getHeight() * subscriptDrop : 0.0f;
        g.setFont(runFont);
        g.drawText(text, juce::Rectangle<float>(x, box.getY() + drop, runWidth + 1.0f, box.getHeight()),
                   juce::Justification::centredLeft, false);
        x += runWidth;
    }
}
} // namespace skyhum::ui
