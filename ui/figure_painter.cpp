#include "figure_painter.h"

#include "glyph_fallback.h"

#include "text_runs_painter.h"

namespace skyhum::ui
{
namespace
{
juce::Colour juceColour(const Colour& colour)
{
    return juce::Colour(colour.red, colour.green, colour.blue, colour.alpha);
}

juce::Justification justificationOf(Align align)
{
    switch (align)
    {
    case Align::Centre: return juce::Justification::centred;
    case Align::Right: return juce::Justification::centredRight;
    case Align::Left: break;
    }
    return juce::Justification::centredLeft;
}

struct ShapePainter
{
    juce::Graphics& g;

    void operator()(const Box& box) const
    {
        g.setColour(juceColour(box.colour));
        g.fillRect(juce::Rectangle<float>(box.x, box.y, box.width, box.height));
    }
    void operator()(const Polyline& line) const
    {
        if (line.points.size() < 2)
            return;
        juce::Path path;
        path.preallocateSpace(static_cast<int>(3 * line.points.size()));
        path.startNewSubPath(line.points.front().x, line.points.front().y);
        for (size_t i = 1; i < line.points.size(); i++)
            path.lineTo(line.points[i].x, line.points[i].y);
        const juce::Graphics::ScopedSaveState saved(g);
        if (line.clip)
            g.reduceClipRegion(juce::Rectangle<float>(line.clip->x, line.clip->y, line.clip->width, line.clip->height)
                                   .getSmallestIntegerContainer());
        g.setColour(juceColour(line.colour));
        g.strokePath(path, juce::PathStrokeType(line.thickness, juce::PathStrokeType::curved));
    }
    void operator()(const Disc& disc) const
    {
        g.setColour(juceColour(disc.colour));
        g.fillEllipse(disc.centreX - disc.radius, disc.centreY - disc.radius, 2 * disc.radius, 2 * disc.radius);
    }
    void operator()(const Text& text) const
    {
        g.setColour(juceColour(text.colour));
        const juce::Rectangle<float> box(text.x, text.y, text.width, text.height);
        // A label's runs are drawn in the default face, a power's raised
        // signs (A_s's unit, 10⁻⁹) as raised digits of it, so that a
        // caption's lines share one face. Any other text with a character
        // the default face lacks is drawn in a face that has them all, and
        // every other text exactly as before.
        if (text.subscripts)
        {
            drawTextRuns(g, text.utf8, box, juce::Font(text.size), justificationOf(text.align));
            return;
        }
        const juce::String written = juce::String::fromUTF8(text.utf8.c_str());
        g.setFont(fontWithGlyphsFor(juce::Font(text.size), written));
        g.drawText(written, box, justificationOf(text.align), false);
    }
};
} // namespace

void paintFigure(juce::Graphics& g, const Figure& figure)
{
    g.fillAll(juceColour(figure.background));
    for (const Shape& shape : figure.shapes)
        std::visit(ShapePainter{g}, shape);
}

juce::Image imageOf(const Figure& figure)
{
    // A software image: drawn by JUCE's own renderer, never by OpenGL.
    juce::Image image(juce::Image::ARGB, figure.width, figure.height, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    paintFigure(g, figure);
    return image;
}
} // namespace skyhum::ui
