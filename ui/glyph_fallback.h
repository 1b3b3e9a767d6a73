// Characters the panel's typeface lacks. The default sans-serif face the
// toolkit picks on Linux (Liberation Sans where installed) has no subscript
// digits, so a label such as "w₀ = -1" would show a missing-glyph box; the
// toolkit draws that box instead of asking for another face. Texts that
// need it are drawn in a face that has every character, found through
// fontconfig; all other texts keep the panel's typeface. Pictures and movie
// frames choose their faces the same way.
#pragma once

#include <juce_graphics/juce_graphics.h>

// `font` itself when its typeface has every character of `text`; otherwise
// the same size and style in a face fontconfig finds with all of them (or
// `font` when none is found).
juce::Font fontWithGlyphsFor(const juce::Font& font, const juce::String& text);
