// What skyhum-render's pictures and movie frames show, from a render's set
// and engine, and a picture written as PNG or SVG.
#pragma once

#include "output_target.h"
#include "played_loop.h"
#include "render_options.h"

#include "data/data_set.h"
#include "core/universe_point.h"
#include "ui/figure.h"
#include "ui/spectrum_figures.h"

#include <cstdint>
#include <vector>

namespace skyhum::render
{
// The caption of a blend: the set's name and its labels, or plain names
// for a set without labels. One universe on its own (the options' point)
// is captioned as its sweep's movie is, by captionOfUniverse.
ui::Caption captionOf(const data::DataSet& set, const RenderOptions& options, int configuration, float position);

// The caption of one universe: its seven values as the universe view
// writes them, in two rows.
ui::Caption captionOfUniverse(const core::UniversePoint& universe);

// The frame a movie shows while `engine`'s blend sounds, at the options' size.
ui::Figure spectrumFigure(const RenderEngine& engine, const ui::Caption& caption, const RenderOptions& options);
// The same while a loop sounds whose half-complex spectrum (as
// Engine::blendSpectrum gives a blend's) is `spectrum`.
ui::Figure spectrumFigure(const double* spectrum, const ui::Caption& caption, const RenderOptions& options);

// The set's fifteen spectra, their peaks, and the bins that sound with the
// options' band and peak width, at the options' size.
ui::Figure setFigureOf(const data::DataSet& set, const RenderEngine& engine, const RenderOptions& options);

// A figure in pixels, B, G, R, A bytes, drawn by JUCE's software renderer.
class FrameCanvas
{
public:
    FrameCanvas();
    ~FrameCanvas();
    FrameCanvas(const FrameCanvas&) = delete;
    FrameCanvas& operator=(const FrameCanvas&) = delete;

    // Draws `figure`; the pixels stay valid until the next call.
    const std::uint8_t* draw(const ui::Figure& figure, int& stride);

private:
    struct Image;
    Image* image_;
};

// While one lives, JUCE may keep fonts and typefaces in its caches; its
// end empties them, as a JUCE application's shutdown would, before the
// caches' holders go at exit.
class PictureResources
{
public:
    PictureResources() = default;
    ~PictureResources();
    PictureResources(const PictureResources&) = delete;
    PictureResources& operator=(const PictureResources&) = delete;
};

// Writes `figure` to `target` as PNG or SVG. Throws OutputError.
void writePicture(OutputTarget& target, const ui::Figure& figure, OutputKind kind);
} // namespace skyhum::render
