/*
 * Builds the figures of spectra and of whole data sets, and turns figures into pixels or files.
 * The caption functions gather the text; the figure functions lay out the data and scale the
 * result to the size in the options. A figure is then painted by FrameCanvas into an image it
 * reuses, or encoded by writePicture as SVG or PNG for the target.
 */
#include "pictures.h"

#include "core/universe_knobs.h"
#include "data/model_labels.h"
#include "ui/figure_painter.h"
#include "ui/figure_scale.h"
#include "ui/figure_svg.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdio>

namespace skyhum::render
{
namespace
{
const std::array<const char*, 3> plainVariants{"min", "med", "max"};
} // namespace

ui::Caption captionOf(const data::DataSet& set, const RenderOptions& options, int configuration, float position)
{
    // One universe: its seven values, whichever of them the text gave, so
    // that its slide, its movie and its sweep's movie say the same.
    if (set.oneUniverse && options.universe)
        return captionOfUniverse(options.universe->point);
    ui::Caption caption;
    caption.setName = set.name;
    // `configuration` counts from 1. An empty label falls back to that number, and empty variants
    // to plainVariants in the same order.
    const std::string& label = set.configurations[static_cast<size_t>(configuration - 1)];
    caption.configuration = label.empty() ? "configuration " + std::to_string(configuration) : label;
    for (size_t v = 0; v < caption.variants.size(); v++)
        caption.variants[v] = set.variants[v].empty() ? plainVariants[v] : set.variants[v];
    caption.position = position;
    return caption;
}

ui::Caption captionOfUniverse(const core::UniversePoint& universe)
{
    ui::Caption caption;
    caption.setName = "one universe";
    caption.showsPosition = false;
    // The densities and the expansion on one row, the primordial spectrum,
    // τ and N_eff on the other; the textbook's three fit on the first.
    constexpr std::size_t firstRowKnobs = 4;
    const core::BoxKnobs knobs = core::knobsOf(universe.box);
    caption.valueRows.resize(knobs.count > firstRowKnobs ? 2 : 1);
    for (std::size_t knob = knobs.first; knob < knobs.first + knobs.count; knob++)
    {
        // Counted from knobs.first, seven knobs put four on the first row and three on the second.
        // Row 1 is picked only when the count is above four, which is just when it exists.
        std::string& row = caption.valueRows[knob - knobs.first < firstRowKnobs ? 0 : 1];
        row += (row.empty() ? "" : " · ") + core::knobText(universe, knob);
    }
    return caption;
}

ui::Figure spectrumFigure(const RenderEngine& engine, const ui::Caption& caption, const RenderOptions& options)
{
    return spectrumFigure(engine.spectrum(), caption, options);
}

ui::Figure spectrumFigure(const double* spectrum, const ui::Caption& caption, const RenderOptions& options)
{
    return ui::scaledFigure(ui::spectrumFrame(ui::scaledSpectrum(spectrum), caption), options.width, options.height);
}

ui::Figure setFigureOf(const data::DataSet& set, const RenderEngine& engine, const RenderOptions& options)
{
    const engine::SynthesisSettings settings = synthesisOf(options);
    const engine::PeakTable& peaks = engine.peaks();
    std::array<ui::ModelPanel, engine::modelCount> models;
    for (int m = 0; m < engine::modelCount; m++)
    {
        ui::ModelPanel& model = models[static_cast<size_t>(m)];
        const std::string label = data::modelLabel(set, m);
        model.label = label.empty() ? data::slotName(m) : label;
        model.values = set.files[static_cast<size_t>(m)].values;
        // Pads with zeros or cuts, so that the values and the flags in `sounding` cover the same
        // bins.
        model.values.resize(engine::binCount, 0.0);
        // A zero entry in the peak table stands for no peak and is left out.
        for (const int peak : peaks.peak[static_cast<size_t>(m)])
            if (peak != 0)
                model.peaks.push_back(peak);
        model.sounding.resize(engine::binCount);
        for (int k = 0; k < engine::binCount; k++)
            model.sounding[static_cast<size_t>(k)] = engine::binSounds(peaks, m, k, settings);
    }
    char note[128];
    std::snprintf(note, sizeof note, "band %d..%d, peak width x %g", options.bandLow, options.bandHigh,
                  options.peakWidth);
    return ui::scaledFigure(ui::setFigure(set.name, models, note), options.width, options.height);
}

struct FrameCanvas::Image
{
    juce::Image image;
};

FrameCanvas::FrameCanvas() : image_(new Image)
{
}

FrameCanvas::~FrameCanvas()
{
    delete image_;
}

// The pointer returned leads into the canvas's own image, so it holds only until the next draw or
// the canvas's end. An image of the right size is reused without clearing: what a figure leaves
// unpainted keeps the last picture's pixels.
const std::uint8_t* FrameCanvas::draw(const ui::Figure& figure, int& stride)
{
    if (image_->image.getWidth() != figure.width || image_->image.getHeight() != figure.height)
        image_->image = juce::Image(juce::Image::ARGB, figure.width, figure.height, true, juce::SoftwareImageType());
    {
        juce::Graphics g(image_->image);
        ui::paintFigure(g, figure);
    }
    // JUCE keeps an ARGB pixel as one 32-bit word, which on a little-endian
    // machine lies in memory as B, G, R, A.
    static_assert(juce::PixelARGB::indexB == 0 && juce::PixelARGB::indexA == 3, "pixels must lie as B, G, R, A");
    // The software image keeps its pixels in memory that outlasts this BitmapData. Rows may be
    // padded, so callers step by `stride`, not by four times the width.
    const juce::Image::BitmapData pixels(image_->image, juce::Image::BitmapData::readOnly);
    stride = pixels.lineStride;
    return pixels.data;
}

PictureResources::~PictureResources()
{
    // Frees the shared objects JUCE registers for deletion at shutdown, so this must run after the
    // last drawing.
    juce::DeletedAtShutdown::deleteAll();
}

void writePicture(OutputTarget& target, const ui::Figure& figure, OutputKind kind)
{
    if (kind == OutputKind::Svg)
    {
        const std::string svg = ui::svgOf(figure);
        target.write(svg.data(), svg.size());
        return;
    }
    // The PNG is built in memory first, so a failing encoder leaves the target without a byte of
    // it. Committing the target is the caller's part.
    juce::MemoryOutputStream png;
    if (!juce::PNGImageFormat().writeImageToStream(ui::imageOf(figure), png))
        throw OutputError("cannot write " + target.description() + ": the PNG encoder failed");
    target.write(png.getData(), png.getDataSize());
}
} // namespace skyhum::render
