/*
 * Fits a figure to another canvas size: one factor and two offsets are worked out from the sizes,
 * then a visitor applies them in place to the shapes, which keep their order and colours.
 */
#include "figure_scale.h"

#include <algorithm>

namespace skyhum::ui
{
namespace
{
struct Scaler
{
    // Positions take the factor and then the offset dx or dy; lengths such as widths, radii and
    // font sizes take the factor alone.
    float factor, dx, dy;

    float x(float value) const { return dx + value * factor; }
    float y(float value) const { return dy + value * factor; }

    void operator()(Box& box) const
    {
        box = {x(box.x), y(box.y), box.width * factor, box.height * factor, box.colour};
    }
    void operator()(Polyline& line) const
    {
        for (PixelPoint& p : line.points)
            p = {x(p.x), y(p.y)};
        line.thickness *= factor;
        if (line.clip)
            line.clip = ClipArea{x(line.clip->x), y(line.clip->y), line.clip->width * factor,
                                 line.clip->height * factor};
    }
    void operator()(Disc& disc) const
    {
        disc = {x(disc.centreX), y(disc.centreY), disc.radius * factor, disc.colour};
    }
    void operator()(Text& text) const
    {
        text.x = x(text.x);
        text.y = y(text.y);
        text.width *= factor;
        text.height *= factor;
        text.size *= factor;
    }
};
} // namespace

Figure scaledFigure(Figure figure, int width, int height)
{
    if (width == figure.width && height == figure.height)
        return figure;
    // The smaller ratio makes both sides fit. From 1280 x 720 to 1920 x 1200 the ratios are 1.5
    // and 1.67, so the factor is 1.5, dx is 0 and dy is (1200 - 1080) / 2 = 60.
    const float factor = std::min(static_cast<float>(width) / static_cast<float>(figure.width),
                                  static_cast<float>(height) / static_cast<float>(figure.height));
    const Scaler scaler{factor, (static_cast<float>(width) - factor * static_cast<float>(figure.width)) / 2,
                        (static_cast<float>(height) - factor * static_cast<float>(figure.height)) / 2};
    for (Shape& shape : figure.shapes)
        std::visit(scaler, shape);
    figure.width = width;
    figure.height = height;
    return figure;
}
} // namespace skyhum::ui
