// A picture as a list of plain shapes in pixels, drawn in order: what a
// figure of the spectrum is made of, whoever draws it (JUCE's software
// renderer for PNG files and movie frames, the SVG writer, a view of the
// program). No toolkit here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace skyhum::ui
{
struct Colour
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
};

struct PixelPoint
{
    float x;
    float y;
};

// A rectangle that a shape does not draw outside of.
struct ClipArea
{
    float x, y, width, height;
};

// An open line through its points, cut at `clip` when given (as the
// program's view cuts what leaves its panel).
struct Polyline
{
    std::vector<PixelPoint> points;
    Colour colour;
    float thickness = 1.0f;
    std::optional<ClipArea> clip;
};

// A filled rectangle.
struct Box
{
    float x, y, width, height;
    Colour colour;
};

// A filled circle.
struct Disc
{
    float centreX, centreY, radius;
    Colour colour;
};

enum class Align
{
    Left,
    Centre,
    Right,
};

// One line of UTF-8 text, centred vertically in its box and aligned
// across it; `size` is the font's height in pixels. A label's text keeps
// its '_' marks (text_runs.h), drawn as subscripts when `subscripts` says
// so; names of files and folders are drawn as written.
struct Text
{
    std::string utf8;
    float x, y, width, height;
    float size;
    Align align = Align::Left;
    Colour colour;
    bool subscripts = false;
};

using Shape = std::variant<Box, Polyline, Disc, Text>;

struct Figure
{
    int width = 0;
    int height = 0;
    Colour background;
    std::vector<Shape> shapes;
};
} // namespace skyhum::ui
