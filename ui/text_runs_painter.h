// Draws a label's runs (text_runs.h) with JUCE: subscripts smaller and
// lowered, a power's raised signs smaller and raised in the label's own
// face. Header only, so that the desktop's JUCE build and the render tool's
// each compile it against their own modules.
#pragma once

#include "glyph_fallback.h"
#include "text_runs.h"

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

namespace skyhum::ui
{
// Where drawTextRuns puts a text in its box: the font it draws with (a face
// with every character the runs hold, shrunk to fit the box's width), where
// the text starts across the box, and how wide it is.
struct RunsPlacement
{
    juce::Font font;
    float x = 0.0f;
    float width = 0.0f;
};

namespace runs_detail
{
inline juce::String joinedText(const std::vector<TextRun>& runs)
{
    std::string text;
    for (const TextRun& run : runs)
        text += run.utf8;
    return juce::String::fromUTF8(text.c_str());
}

inline juce::Font fontOf(const TextRun& run, const juce::Font& font)
{
    if (run.subscript)
        return font.withHeight(font.getHeight() * subscriptScale);
    if (run.superscript)
        return font.withHeight(font.getHeight() * superscriptScale);
    return font;
}
} // namespace runs_detail

// The width of `runs` drawn in `font`, each run in its own size.
inline float textRunsWidth(const std::vector<TextRun>& runs, const juce::Font& font)
{
    float width = 0.0f;
    for (const TextRun& run : runs)
        width += runs_detail::fontOf(run, font).getStringWidthFloat(juce::String::fromUTF8(run.utf8.c_str()));
    return width;
}

// Where `utf8` goes in `box`, placed across it as `justification` says.
inline RunsPlacement placeTextRuns(const std::string& utf8, juce::Rectangle<float> box, juce::Font font,
                                   juce::Justification justification)
{
    const std::vector<TextRun> runs = paintedRuns(utf8);
    // A face with every character that is drawn as it is (the raised signs
    // are drawn as ordinary ones): the label's own in all but rare cases.
    font = fontWithGlyphsFor(font, runs_detail::joinedText(runs));
    float width = textRunsWidth(runs, font);
    if (width > box.getWidth() && width > 0.0f)
    {
        font = font.withHeight(font.getHeight() * box.getWidth() / width);
        width = textRunsWidth(runs, font);
    }
    float x = box.getX();
    if (justification.testFlags(juce::Justification::horizontallyCentred))
        x += (box.getWidth() - width) / 2;
    else if (justification.testFlags(juce::Justification::right))
        x += box.getWidth() - width;
    return {font, x, width};
}

// Draws `utf8` on one line in `box`, centred vertically and placed across
// it as `justification` says; shrinks the font to fit the box's width. Text
// without subscripts or raised signs that fits is drawn exactly as
// Graphics::drawText draws it, in a face with all its characters.
inline void drawTextRuns(juce::Graphics& g, const std::string& utf8, juce::Rectangle<float> box, juce::Font font,
                         juce::Justification justification)
{
    const std::vector<TextRun> runs = paintedRuns(utf8);
    if (runs.empty())
        return;
    if (runs.size() == 1 && !runs.front().subscript && !runs.front().superscript)
    {
        const juce::String text = juce::String::fromUTF8(utf8.c_str());
        const juce::Font whole = fontWithGlyphsFor(font, text);
        if (whole.getStringWidthFloat(text) <= box.getWidth())
        {
            g.setFont(whole);
            g.drawText(text, box, justification, false);
            return;
        }
    }
    const RunsPlacement placed = placeTextRuns(utf8, box, font, justification);
    float x = placed.x;
    for (const TextRun& run : runs)
    {
        const juce::Font runFont = runs_detail::fontOf(run, placed.font);
        const juce::String text = juce::String::fromUTF8(run.utf8.c_str());
        const float runWidth = runFont.getStringWidthFloat(text);
        const float shift = run.subscript     ? placed.font.getHeight() * subscriptDrop
                            : run.superscript ? -placed.font.getHeight() * superscriptRise
                                              : 0.0f;
        g.setFont(runFont);
        g.drawText(text, juce::Rectangle<float>(x, box.getY() + shift, runWidth + 1.0f, box.getHeight()),
                   juce::Justification::centredLeft, false);
        x += runWidth;
    }
}
} // namespace skyhum::ui
