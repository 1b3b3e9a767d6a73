// Draws a figure with JUCE's graphics (any juce::Graphics: an image's
// software renderer, a component's paint). Needs juce_graphics only.
#pragma once

#include "figure.h"

#include <juce_graphics/juce_graphics.h>

namespace skyhum::ui
{
void paintFigure(juce::Graphics& g, const Figure& figure);

// The figure drawn into a new image of its size, without OpenGL or a display.
juce::Image imageOf(const Figure& figure);
} // namespace skyhum::ui
