// Every label of the control panel shows its whole text inside its bounds,
// one row per line of the text, in whatever sans-serif the machine has.
// Each label is painted into a picture larger than itself, without the
// clipping its bounds would apply on screen, so that text that outgrows
// them shows as ink outside.
#include "ui/ControlPanel.h"
#include "ui/LookAndFeel.h"
#include "ui/glyph_fallback.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace
{
constexpr int margin = 40;

struct Ink
{
    bool outside = false; // ink beyond the label's bounds
    int rows = 0;         // separate bands of rows that hold ink
};

// Solid ink only: the faint edge of one glyph row may touch the next.
bool inked(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y).getAlpha() >= 128;
}

Ink inkOf(juce::Label& label)
{
    const int width = label.getWidth();
    const int height = label.getHeight();
    juce::Image image(juce::Image::ARGB, width + 2 * margin, height + 2 * margin, true);
    {
        juce::Graphics g(image);
        g.setOrigin(margin, margin);
        label.getLookAndFeel().drawLabel(g, label); // what Label::paint does
    }
    Ink ink;
    bool inBand = false;
    for (int y = 0; y < image.getHeight(); y++)
    {
        bool rowInked = false;
        for (int x = 0; x < image.getWidth(); x++)
        {
            if (image.getPixelAt(x, y).getAlpha() == 0)
                continue;
            const bool inside = x >= margin && x < margin + width && y >= margin && y < margin + height;
            ink.outside = ink.outside || !inside;
            rowInked = rowInked || inked(image, x, y);
        }
        if (rowInked && !inBand)
            ink.rows++;
        inBand = rowInked;
    }
    return ink;
}

int linesOf(const juce::String& text)
{
    return juce::StringArray::fromLines(text).size();
}
} // namespace

TEST(PanelLabels, EveryLabelShowsItsWholeTextInItsBoundsOneRowPerLine)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    {
        ControlPanel panel;
        // The status line as the program leaves it once the engine is up.
        panel.showReady();
        int labels = 0;
        for (auto* child : panel.getChildren())
        {
            auto* label = dynamic_cast<juce::Label*>(child);
            if (label == nullptr)
                continue;
            labels++;
            const juce::String text = label->getText();
            SCOPED_TRACE(text.replace("\n", "\\n").toStdString());
            const Ink ink = inkOf(*label);
            EXPECT_FALSE(ink.outside) << "the text reaches beyond the label's bounds";
            EXPECT_EQ(ink.rows, linesOf(text));
        }
        EXPECT_EQ(labels, 27);
    }
    releaseDefaultLookAndFeel();
}

namespace
{
// The outline `font` draws for the character c.
juce::Path outlineOf(const juce::Font& font, juce::juce_wchar c)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, juce::String::charToString(c), 0.0f, 0.0f);
    juce::Path path;
    if (glyphs.getNumGlyphs() > 0)
        glyphs.getGlyph(0).createPath(path);
    return path;
}

// U+E000 is a private-use character no installed face has: its outline is
// the face's missing-glyph box.
bool drawsAsMissing(const juce::Font& font, juce::juce_wchar c)
{
    return outlineOf(font, c).toString() == outlineOf(font, 0xE000).toString();
}
} // namespace

// A set's label "w₀ = -1" (U+2080) is drawn with a real glyph, in whatever
// sans-serif the machine has; a text the panel's face can draw keeps it.
TEST(PanelLabels, CharactersTheFaceLacksComeFromAFaceThatHasThem)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    {
        ControlPanel panel; // installs the look-and-feel
        const juce::Font panelFont(15.0f, juce::Font::plain);
        const juce::String label = juce::String::fromUTF8("w\xe2\x82\x80 = -1");
        const juce::Font chosen = fontWithGlyphsFor(panelFont, label);
        EXPECT_FALSE(drawsAsMissing(chosen, 0x2080)) << chosen.getTypefacePtr()->getName();
        EXPECT_FALSE(drawsAsMissing(chosen, 'w'));
        if (drawsAsMissing(panelFont, 0x2080))
            EXPECT_NE(chosen.getTypefacePtr()->getName(), panelFont.getTypefacePtr()->getName());
        else
            EXPECT_EQ(chosen.getTypefacePtr()->getName(), panelFont.getTypefacePtr()->getName());

        const juce::Font plain = fontWithGlyphsFor(panelFont, "omega vacuum");
        EXPECT_EQ(plain.getTypefacePtr()->getName(), panelFont.getTypefacePtr()->getName());
        EXPECT_EQ(plain.getHeight(), panelFont.getHeight());
    }
    releaseDefaultLookAndFeel();
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
