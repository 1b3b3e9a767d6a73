#include "spectrum_figures.h"

#include "plain_words.h"

#include <algorithm>
#include <cstdio>

namespace skyhum::ui
{
namespace
{
constexpr Colour black{0, 0, 0};
constexpr Colour white{255, 255, 255};
constexpr Colour grey{160, 160, 170};
constexpr Colour dimGrey{70, 70, 80};
constexpr Colour azure{240, 255, 255};
constexpr Colour peakOrange{255, 150, 40};
constexpr Colour soundingShade{40, 110, 150, 150};

// The frame: the height's name, the panel, then a strip of axis labels
// with the axis's name, then the caption.
constexpr float frameMargin = 100.0f;
constexpr float panelTop = 48.0f;
constexpr float axisNameSize = 20.0f;
constexpr float viewAspect = 500.0f / 200.0f;
constexpr float lineThickness = 2.0f;
constexpr float tickLength = 10.0f;
constexpr float axisTextSize = 22.0f;
constexpr float axisTextWidth = 80.0f;

// Where bin k lies across the view, as spectrumLine puts it: k / 1499.5.
float viewXOfBin(double bin)
{
    return static_cast<float>(bin / (engine::binCount / 2.0));
}

// The marks under a panel; panels side by side leave out the end marks
// their neighbours give.
struct AxisEnds
{
    bool first = true;
    bool last = true;
};

void addAxis(Figure& figure, const PanelArea& panel, float textSize, bool withTicks, AxisEnds ends = {})
{
    const float tickTop = panel.top + panel.height + 4.0f;
    const float textTop = tickTop + (withTicks ? tickLength + 2.0f : 0.0f);
    float lastRight = panel.left;
    for (const AxisMark& mark : axisMarks)
    {
        if ((!ends.first && &mark == &axisMarks.front()) || (!ends.last && &mark == &axisMarks.back()))
            continue;
        const float x = panel.left + static_cast<float>(axisFraction(mark.hertz)) * panel.width;
        if (withTicks)
            figure.shapes.push_back(Box{x - 1.0f, tickTop, 2.0f, tickLength, white});
        figure.shapes.push_back(
            Text{mark.text, x - axisTextWidth / 2, textTop, axisTextWidth, textSize * 1.3f, textSize, Align::Centre, white});
        lastRight = x + axisTextWidth * 0.4f;
    }
    // The unit after the last mark, as the panel has it.
    if (ends.last)
        figure.shapes.push_back(Text{axisUnit, lastRight, textTop, axisTextWidth / 2,
                                 textSize * 1.3f, textSize, Align::Left, white});
}

// The line is cut at `clip`; the area it is plotted in may lie inside it,
// so that the tallest peak's stroke is not cut.
void addLine(Figure& figure, const PanelArea& panel, const ScaledSpectrum& spectrum, Colour colour, float thickness,
             const ClipArea& clip)
{
    Polyline line{{}, colour, thickness, clip};
    for (const LinePoint& point : spectrumLine(spectrum))
        line.points.push_back(panel.pixelOf(point));
    figure.shapes.push_back(std::move(line));
}

// Where the position stands between the variants: a track with the three
// labels under its ends and middle, and a disc at the position.
void addPositionGauge(Figure& figure, const Caption& caption, float top)
{
    constexpr float trackLeft = 340.0f;
    constexpr float trackWidth = 600.0f;
    constexpr float labelWidth = 260.0f;
    constexpr float labelSize = 20.0f;
    figure.shapes.push_back(Box{trackLeft, top - 1.5f, trackWidth, 3.0f, dimGrey});
    for (int v = 0; v < 3; v++)
    {
        const float x = trackLeft + trackWidth * static_cast<float>(v) / 2.0f;
        figure.shapes.push_back(Box{x - 1.0f, top - 8.0f, 2.0f, 16.0f, grey});
        const Align align = v == 0 ? Align::Left : v == 1 ? Align::Centre : Align::Right;
        const float left = v == 0 ? x - 20.0f : v == 1 ? x - labelWidth / 2 : x - labelWidth + 20.0f;
        figure.shapes.push_back(Text{caption.variants[static_cast<size_t>(v)], left, top + 12.0f, labelWidth,
                                     labelSize * 1.4f, labelSize, align, grey, true});
    }
    const float at = trackLeft + trackWidth * static_cast<float>(std::clamp(caption.position, 0.0, 2.0) / 2.0);
    figure.shapes.push_back(Disc{at, top, 9.0f, azure});
}
// Rows of values under the set's name, centred, smaller than a headline so
// that a universe's seven parameters fit in two.
void addValueRows(Figure& figure, const std::vector<std::string>& rows, float top)
{
    constexpr float rowSize = 24.0f;
    constexpr float rowHeight = rowSize * 1.5f;
    for (std::size_t r = 0; r < rows.size(); r++)
        figure.shapes.push_back(Text{rows[r], 0, top + static_cast<float>(r) * rowHeight, figureWidth, rowHeight,
                                     rowSize, Align::Centre, white, true});
}
// The set's figure: a row per configuration, a column per variant.
namespace setGrid
{
constexpr int rows = engine::configurationCount;
constexpr int columns = engine::variantCount;
constexpr float left = 50.0f;
constexpr float top = 60.0f;
constexpr float gap = 14.0f;
constexpr float areaWidth = figureWidth - 2 * left;
constexpr float areaHeight = 560.0f;
constexpr float panelWidth = (areaWidth - (columns - 1) * gap) / columns;
constexpr float panelHeight = (areaHeight - (rows - 1) * gap) / rows;
constexpr float labelSize = 14.0f;
// Each panel's label has a strip of its own above the plot, and the marks
// of the tallest and of the faintest peaks stay whole inside it.
constexpr float labelStrip = labelSize * 1.4f;
constexpr float peakRadius = 3.5f;
constexpr float markRoom = peakRadius + 2.0f;
} // namespace setGrid

// The largest value of all the set's spectra, on which every panel is drawn.
double largestValue(const std::array<ModelPanel, engine::modelCount>& models)
{
    double largest = 0.0;
    for (const ModelPanel& model : models)
        for (const double v : model.values)
            largest = std::max(largest, v);
    return largest;
}

// The bins that sound, as runs of shaded columns across the panel.
void addSoundingBins(Figure& figure, const PanelArea& panel, const std::vector<bool>& sounding)
{
    const auto xOf = [&](double bin) { return panel.pixelOf({viewXOfBin(bin), 0.0f}).x; };
    for (size_t k = 0; k < sounding.size();)
    {
        if (!sounding[k])
        {
            k++;
            continue;
        }
        size_t end = k;
        while (end < sounding.size() && sounding[end])
            end++;
        const float x0 = xOf(static_cast<double>(k) - 0.5);
        figure.shapes.push_back(
            Box{x0, panel.top, xOf(static_cast<double>(end) - 0.5) - x0, panel.height, soundingShade});
        k = end;
    }
}

// Model m's panel in its place on the grid: its sounding bins, its line on
// the set's scale, its peaks, its label, and under the last row the axis.
void addModelPanel(Figure& figure, const ModelPanel& model, int m, double largest)
{
    using namespace setGrid;
    const PanelArea panel{left + static_cast<float>(m % columns) * (panelWidth + gap),
                          top + static_cast<float>(m / columns) * (panelHeight + gap), panelWidth, panelHeight};
    const float plotTop = panel.top + labelStrip + markRoom;
    const PanelArea plot{panel.left, plotTop, panel.width, panel.top + panel.height - markRoom - plotTop};
    figure.shapes.push_back(Box{panel.left, panel.top, panel.width, panel.height, Colour{18, 18, 24}});
    addSoundingBins(figure, panel, model.sounding);

    ScaledSpectrum scaled{};
    if (largest > 0.0)
        for (size_t k = 0; k < scaled.size() && k < model.values.size(); k++)
            scaled[k] = model.values[k] / largest;
    addLine(figure, plot, scaled, white, 1.2f, ClipArea{panel.left, panel.top, panel.width, panel.height});

    for (const int peak : model.peaks)
    {
        const PixelPoint at =
            plot.pixelOf({viewXOfBin(peak), static_cast<float>(2.0 * scaled[static_cast<size_t>(peak)] - 1.0)});
        figure.shapes.push_back(Disc{at.x, at.y, peakRadius, peakOrange});
    }
    figure.shapes.push_back(Text{model.label, panel.left + 6.0f, panel.top + 1.0f, panel.width - 12.0f, labelStrip,
                                 labelSize, Align::Left, grey, true});
    if (m / columns == rows - 1)
        addAxis(figure, panel, labelSize, true, {m % columns == 0, m % columns == columns - 1});
}

// Under the grid: the axis's name, and what the orange marks and the shade
// mean, with `note` saying which band and peak width.
void addSetLegend(Figure& figure, const std::string& note)
{
    using namespace setGrid;
    const float axisNameTop = top + areaHeight + 36.0f;
    figure.shapes.push_back(
        Text{words::frequencyAxisName, left, axisNameTop, areaWidth, 22.0f, 16.0f, Align::Centre, grey});
    const float legendTop = axisNameTop + 24.0f;
    figure.shapes.push_back(Disc{left + 8.0f, legendTop + 12.0f, 4.0f, peakOrange});
    figure.shapes.push_back(Text{"peaks", left + 20.0f, legendTop, 100.0f, 24.0f, 16.0f, Align::Left, grey});
    figure.shapes.push_back(Box{left + 110.0f, legendTop + 4.0f, 24.0f, 16.0f, soundingShade});
    figure.shapes.push_back(Text{"bins that sound: " + note, left + 142.0f, legendTop, 900.0f, 24.0f, 16.0f,
                                 Align::Left, grey});
}
} // namespace

PanelArea spectrumFramePanel()
{
    const float width = figureWidth - 2 * frameMargin;
    return {frameMargin, panelTop, width, width / viewAspect};
}

Figure spectrumFrame(const ScaledSpectrum& spectrum, const Caption& caption)
{
    Figure figure{figureWidth, figureHeight, black, {}};
    const PanelArea panel = spectrumFramePanel();
    // The view's scale puts the loudest bin on the panel's top edge: the
    // cut leaves room above it for the stroke.
    addLine(figure, panel, spectrum, white, lineThickness,
            ClipArea{panel.left, panel.top - lineThickness, panel.width, panel.height + lineThickness});
    addAxis(figure, panel, axisTextSize, true);
    const float axisNameTop = panel.top + panel.height + 46.0f;
    figure.shapes.push_back(Text{words::frequencyAxisName, panel.left, axisNameTop, panel.width, axisNameSize * 1.3f,
                                 axisNameSize, Align::Centre, grey});
    figure.shapes.push_back(Text{words::heardAxisName, panel.left, panel.top - 34.0f, panel.width, axisNameSize * 1.3f,
                                 axisNameSize, Align::Left, grey});

    const float captionTop = panel.top + panel.height + 76.0f;
    figure.shapes.push_back(
        Text{caption.setName, 0, captionTop, figureWidth, 26.0f, 18.0f, Align::Centre, grey});
    if (caption.valueRows.empty())
        figure.shapes.push_back(
            Text{caption.configuration, 0, captionTop + 28.0f, figureWidth, 46.0f, 34.0f, Align::Centre, white, true});
    else
        addValueRows(figure, caption.valueRows, captionTop + 30.0f);
    if (caption.showsPosition)
        addPositionGauge(figure, caption, captionTop + 98.0f);
    return figure;
}

Figure setFigure(const std::string& setName, const std::array<ModelPanel, engine::modelCount>& models,
                 const std::string& note)
{
    Figure figure{figureWidth, figureHeight, black, {}};
    figure.shapes.push_back(Text{setName, 0, 6.0f, figureWidth, 30.0f, 22.0f, Align::Centre, white});
    figure.shapes.push_back(
        Text{words::setHeightName, setGrid::left, 38.0f, setGrid::areaWidth, 20.0f, setGrid::labelSize, Align::Left,
             grey});
    const double largest = largestValue(models);
    for (int m = 0; m < engine::modelCount; m++)
        addModelPanel(figure, models[static_cast<size_t>(m)], m, largest);
    addSetLegend(figure, note);
    return figure;
}

} // namespace skyhum::ui
