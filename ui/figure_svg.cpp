/*
 * Writes a figure as SVG text by appending to one string: the background first, then one visit per
 * shape in the figure's order, so later shapes cover earlier ones. The visitor is built anew for
 * each shape and holds references to the string and to the count of clip ids, both owned by svgOf.
 * Labels are split into runs and escaped before they are written.
 */
#include "figure_svg.h"

#include "text_runs.h"

#include <cstdio>

namespace skyhum::ui
{
namespace
{
std::string number(double value)
{
    // Two decimals, so a coordinate is written to a hundredth of a pixel: 12.345678 becomes 12.35.
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string colourOf(const Colour& colour)
{
    char text[64];
    std::snprintf(text, sizeof text, "rgb(%d,%d,%d)", colour.red, colour.green, colour.blue);
    std::string result = text;
    // The result goes between the quotes of an attribute, so this text closes the first quote
    // itself and leaves the last one to the caller. Alpha 128 adds a fill-opacity of 0.50; 255
    // adds nothing.
    if (colour.alpha != 255)
        result += "\" fill-opacity=\"" + number(colour.alpha / 255.0);
    return result;
}

std::string escaped(const std::string& text);

// A label's runs as tspans: a subscript is smaller and lowered by dy, and
// the run after it rises again, all in one text element so that its
// anchor places the whole label.
std::string contentOf(const Text& text)
{
    if (!text.subscripts)
        return escaped(text.utf8);
    // A dy shifts the text after it too, not just its own tspan, so the same rounded drop is used
    // down and up and the baseline comes back exactly.
    const std::string drop = number(text.size * subscriptDrop);
    std::string out;
    bool lowered = false;
    for (const TextRun& run : textRuns(text.utf8))
    {
        if (run.subscript)
            out += "<tspan font-size=\"" + number(text.size * subscriptScale) + "\" dy=\"" + drop + "\">" +
                   escaped(run.utf8) + "</tspan>";
        else if (lowered)
            out += "<tspan dy=\"-" + drop + "\">" + escaped(run.utf8) + "</tspan>";
        else
            out += escaped(run.utf8);
        lowered = run.subscript;
    }
    return out;
}

std::string escaped(const std::string& text)
{
    // One pass over the bytes, so an ampersand just written is not escaped again. The bytes of a
    // multi-byte UTF-8 character are all above 127 and pass unchanged.
    std::string out;
    for (const char c : text)
    {
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

struct ShapeWriter
{
    std::string& out;
    int& clips;

    void operator()(const Box& box) const
    {
        out += "<rect x=\"" + number(box.x) + "\" y=\"" + number(box.y) + "\" width=\"" + number(box.width) +
               "\" height=\"" + number(box.height) + "\" fill=\"" + colourOf(box.colour) + "\"/>\n";
    }
    void operator()(const Polyline& line) const
    {
        if (line.points.empty())
            return;
        std::string clipped;
        if (line.clip)
        {
            // Ids must be unique in the document, so the shared count goes up before use: the
            // first clipped line gets clip1, the next clip2.
            const std::string id = "clip" + std::to_string(++clips);
            out += "<clipPath id=\"" + id + "\"><rect x=\"" + number(line.clip->x) + "\" y=\"" + number(line.clip->y) +
                   "\" width=\"" + number(line.clip->width) + "\" height=\"" + number(line.clip->height) +
                   "\"/></clipPath>\n";
            clipped = " clip-path=\"url(#" + id + ")\"";
        }
        out += "<polyline" + clipped + " fill=\"none\" stroke-linejoin=\"round\" stroke=\"" + colourOf(line.colour) +
               "\" stroke-width=\"" + number(line.thickness) + "\" points=\"";
        for (const PixelPoint& p : line.points)
            out += number(p.x) + "," + number(p.y) + " ";
        out += "\"/>\n";
    }
    void operator()(const Disc& disc) const
    {
        out += "<circle cx=\"" + number(disc.centreX) + "\" cy=\"" + number(disc.centreY) + "\" r=\"" +
               number(disc.radius) + "\" fill=\"" + colourOf(disc.colour) + "\"/>\n";
    }
    void operator()(const Text& text) const
    {
        if (text.utf8.empty())
            return;
        const char* anchor = text.align == Align::Left ? "start" : text.align == Align::Centre ? "middle" : "end";
        // The text element has no box to align in, so the anchor point is moved instead: for x 100
        // and width 200, left text starts at 100, centred text has its middle at 200 and right
        // text ends at 300.
        const float x = text.align == Align::Left     ? text.x
                        : text.align == Align::Centre ? text.x + text.width / 2
                                                      : text.x + text.width;
        out += "<text x=\"" + number(x) + "\" y=\"" + number(text.y + text.height / 2) + "\" font-size=\"" +
               number(text.size) + "\" text-anchor=\"" + anchor + "\" dominant-baseline=\"central\" fill=\"" +
               colourOf(text.colour) + "\">" + contentOf(text) + "</text>\n";
    }
};
} // namespace

std::string svgOf(const Figure& figure)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(figure.width) + "\" height=\"" +
           std::to_string(figure.height) + "\" viewBox=\"0 0 " + std::to_string(figure.width) + " " +
           std::to_string(figure.height) + "\" font-family=\"DejaVu Sans, sans-serif\">\n";
    out += "<rect width=\"100%\" height=\"100%\" fill=\"" + colourOf(figure.background) + "\"/>\n";
    int clips = 0;
    for (const Shape& shape : figure.shapes)
        std::visit(ShapeWriter{out, clips}, shape);
    out += "</svg>\n";
    return out;
}
} // namespace skyhum::ui
