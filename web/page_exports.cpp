// The functions the page's script calls in the WebAssembly module: plain C
// names over the one PageShow, numbers and pointers into the module's
// memory, and the last error as text. A call that fails returns 0 (or a null
// pointer) and leaves its one line in skyhum_error().
#include "page_show.h"
#include "page_tables.h"

#include "core/knob_steps.h"
#include "core/universe_description.h"
#include "core/universe_geometry.h"
#include "core/universe_knobs.h"
#include "engine/circular_resampler.h"

#include <emscripten/emscripten.h>

#include <array>
#include <exception>
#include <memory>
#include <string>
#include <vector>

using skyhum::web::PageSet;
using skyhum::web::PageShow;

namespace
{
std::unique_ptr<PageShow> show;
std::string lastError;
std::string tables;
std::string matterWords;
std::vector<double> rendered;
std::vector<float> resampled;

PageShow& theShow()
{
    if (!show)
        show = std::make_unique<PageShow>();
    return *show;
}

PageSet setNumbered(int set)
{
    return set == 1 ? PageSet::Sky : PageSet::Default;
}

// Runs `work`, keeping a thrown error's line for the page.
template <typename Work>
int guarded(const Work& work)
{
    try
    {
        work();
        return 1;
    }
    catch (const std::exception& error)
    {
        lastError = error.what();
        return 0;
    }
}

// A textbook universe from its values in TextbookParameters::values()'
// order, which the page's tables index.
skyhum::emulator::TextbookParameters textbookOf(
    const std::array<double, skyhum::emulator::textbookParameterCount>& values)
{
    skyhum::emulator::TextbookParameters point;
    for (std::size_t i = 0; i < values.size(); i++)
        point = skyhum::core::withParameter(point, i, values[i]);
    return point;
}

// Which changes a move asked for, as bits: 1 the master, 2 a loop.
int changeBits(const skyhum::core::Changes& changes)
{
    return (changes.master ? 1 : 0) | (changes.model || changes.synthesis || changes.universe ? 2 : 0);
}
} // namespace

extern "C"
{
EMSCRIPTEN_KEEPALIVE const char* skyhum_error()
{
    return lastError.c_str();
}

// The controls' and the knobs' table as JSON, for the page's widgets.
EMSCRIPTEN_KEEPALIVE const char* skyhum_tables()
{
    if (tables.empty())
        tables = skyhum::web::tablesJson();
    return tables.c_str();
}

EMSCRIPTEN_KEEPALIVE int skyhum_play_set(int set)
{
    return guarded([&] { theShow().playSet(setNumbered(set)); });
}

EMSCRIPTEN_KEEPALIVE int skyhum_play_universe(const char* text)
{
    return guarded([&] { theShow().playUniverse(text); });
}

EMSCRIPTEN_KEEPALIVE int skyhum_set_value(int control, double value)
{
    return changeBits(theShow().setValue(static_cast<skyhum::core::Control>(control), value));
}

EMSCRIPTEN_KEEPALIVE int skyhum_set_band(double low, double high)
{
    return changeBits(theShow().setBand(low, high));
}

EMSCRIPTEN_KEEPALIVE int skyhum_set_knob(int knob, double value)
{
    return changeBits(theShow().setKnob(static_cast<std::size_t>(knob), value));
}

// Where a single-value control stands now, the band's ends, and a knob in
// the knob's unit.
EMSCRIPTEN_KEEPALIVE double skyhum_value(int control)
{
    return theShow().state().value(static_cast<skyhum::core::Control>(control));
}

EMSCRIPTEN_KEEPALIVE int skyhum_band_low()
{
    return theShow().state().synthesis.bandLow;
}

EMSCRIPTEN_KEEPALIVE int skyhum_band_high()
{
    return theShow().state().synthesis.bandHigh;
}

// Whether a universe of the knob's box is the one heard: only then does a
// knob turn it.
EMSCRIPTEN_KEEPALIVE int skyhum_knob_plays(int knob)
{
    return theShow().universePlays(skyhum::core::universeKnobTable.at(static_cast<std::size_t>(knob)).box) ? 1 : 0;
}

// Where the knob stands in the universe heard (limited to its box, and the
// textbook's Ω_Λ and Ω_k to where matter runs out); 0 while none of its
// box plays.
EMSCRIPTEN_KEEPALIVE double skyhum_knob(int knob)
{
    if (!skyhum_knob_plays(knob))
        return 0.0;
    return skyhum::core::knobValue(*theShow().state().universePoint, static_cast<std::size_t>(knob));
}

// "Ω_m = 0.300 · flat": the matter a textbook universe's knobs leave and
// the geometry of its space, as the universe view shows them; and the
// geometry alone. The values come in TextbookParameters::values()' order.
EMSCRIPTEN_KEEPALIVE const char* skyhum_matter_words(double first, double second, double third)
{
    matterWords = skyhum::core::matterAndGeometry(textbookOf({first, second, third}));
    return matterWords.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* skyhum_geometry_words(double first, double second, double third)
{
    return skyhum::core::geometryWords(textbookOf({first, second, third}));
}

// Where a key (direction +1 or -1, fine with Shift) and a drag let go put a
// knob, on the universe view's grid.
EMSCRIPTEN_KEEPALIVE double skyhum_knob_stepped(int knob, double value, int direction, int fine)
{
    return skyhum::core::knobStepped(static_cast<std::size_t>(knob), value, direction, fine != 0);
}

EMSCRIPTEN_KEEPALIVE double skyhum_knob_snapped(int knob, double value)
{
    return skyhum::core::knobSnapped(static_cast<std::size_t>(knob), value);
}

// The loop the controls ask for (before the master), its spectrum's
// half-complex bins, and its peaks: a row of bins and one of widths.
EMSCRIPTEN_KEEPALIVE const double* skyhum_loop()
{
    return theShow().loop().data();
}

EMSCRIPTEN_KEEPALIVE const double* skyhum_spectrum()
{
    return theShow().spectrum();
}

EMSCRIPTEN_KEEPALIVE const int* skyhum_peaks()
{
    return theShow().peaks().peak[static_cast<std::size_t>(theShow().peakModel())].data();
}

EMSCRIPTEN_KEEPALIVE const int* skyhum_peak_widths()
{
    return theShow().peaks().width[static_cast<std::size_t>(theShow().peakModel())].data();
}

// The loop skyhum_loop() last gave, at `rate` frames a second, through
// skyhum-render's resampler of a loop: for a browser that plays at no rate
// as low as the engine's. Null when the resampler fails.
EMSCRIPTEN_KEEPALIVE const float* skyhum_resampled_loop(int rate)
{
    const int done = guarded([&] {
        const std::vector<double>& loop = theShow().loop();
        resampled = skyhum::engine::resampleLoop(std::vector<float>(loop.begin(), loop.end()),
                                                 skyhum::engine::sampleRate, rate);
    });
    return done ? resampled.data() : nullptr;
}

// window.skyhum.render's loops: skyhum-render's, before its gain.
EMSCRIPTEN_KEEPALIVE const double* skyhum_render_universe(const char* text, int bandLow, int bandHigh,
                                                          double peakWidth)
{
    const int done = guarded([&] { rendered = theShow().renderUniverse(text, {bandLow, bandHigh, peakWidth}); });
    return done ? rendered.data() : nullptr;
}

EMSCRIPTEN_KEEPALIVE const double* skyhum_render_set(int set, int configuration, double position, int bandLow,
                                                     int bandHigh, double peakWidth)
{
    const int done = guarded([&] {
        rendered = theShow().renderSet(setNumbered(set), configuration, position, {bandLow, bandHigh, peakWidth});
    });
    return done ? rendered.data() : nullptr;
}
}
