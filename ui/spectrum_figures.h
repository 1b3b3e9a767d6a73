// The figures of the spectrum, built from the geometry the program's view
// draws with (spectrum_geometry.h): a frame of the loop's spectrum with the
// panel's axis labels and a caption, and the fifteen spectra of a set with
// their peaks and the bins that sound. No toolkit: a painter draws them.
#pragma once

#include "figure.h"
#include "spectrum_geometry.h"

#include <array>
#include <string>
#include <vector>

namespace skyhum::ui
{
// Where the view's square of coordinates lies in a figure: x 0..2 across
// the panel, y -1..1 from its bottom to its top, as the OpenGL view maps
// them onto its 500 x 200 pixels.
struct PanelArea
{
    float left, top, width, height;
    PixelPoint pixelOf(const LinePoint& point) const
    {
        return {left + point.x / 2.0f * width, top + (1.0f - point.y) / 2.0f * height};
    }
};

// What is sounding, in words: the set's name, the configuration's label,
// the three variants' labels and the position 0..2 between them.
struct Caption
{
    std::string setName;
    std::string configuration;
    std::array<std::string, 3> variants;
    double position = 0.0;
    // Whether the gauge of the position between the variants is drawn: a
    // universe on its own has no variants.
    bool showsPosition = true;
    // Rows of values drawn in the configuration's place, for a universe
    // whose parameters move: too many numbers for one headline.
    std::vector<std::string> valueRows;
};

// The size of a movie frame and of a picture.
constexpr int figureWidth = 1280;
constexpr int figureHeight = 720;

// Where a frame's spectrum panel lies: 2.5 times as wide as high, as the
// program's view.
PanelArea spectrumFramePanel();

// A frame: the spectrum's line over 0..3000 Hz, the axis labels beneath,
// and the caption under them.
Figure spectrumFrame(const ScaledSpectrum& spectrum, const Caption& caption);

// One model of a set, for the set's figure.
struct ModelPanel
{
    std::string label;           // the model's label, or its slot
    std::vector<double> values;  // bins 0..2998
    std::vector<int> peaks;      // peak bins
    std::vector<bool> sounding;  // per bin: whether it sounds
};

// The set's figure: fifteen panels, a row per configuration and a column
// per variant, each spectrum on the scale of the largest value of all, its
// peaks marked and the bins that sound shaded; `note` under them says with
// which band and peak width.
Figure setFigure(const std::string& setName, const std::array<ModelPanel, engine::modelCount>& models,
                 const std::string& note);
} // namespace skyhum::ui
