// Every label of the control panel shows its whole text inside its bounds,
// one row per line of the text, in whatever sans-serif the machine has.
// Each label is painted into a picture larger than itself, without the
// clipping its bounds would apply on screen, so that text that outgrows
// them shows as ink outside.
#include "ui/ControlPanel.h"
#include "ui/LookAndFeel.h"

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

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
