/*
 * Draws a movie frame for one block of a universe sweep: the voice makes the loop of the block's
 * universe, and its spectrum becomes the picture.
 */
#include "universe_sweep_figures.h"

#include "pictures.h"
#include "played_loop.h"

#include <utility>

namespace skyhum::render
{
UniverseSweepFigures::UniverseSweepFigures(const UniverseSweep& sweep, const RenderOptions& options,
                                           std::unique_ptr<core::UniverseVoice> voice)
    : sweep_(sweep), options_(options), voice_(std::move(voice))
{
}

ui::Figure UniverseSweepFigures::of(long block)
{
    const core::UniversePoint universe = sweep_.block(block).parameters;
    // Must come before spectrum(), which is given no universe itself.
    voice_->makeLoop(universe, synthesisOf(options_), loop_);
    return spectrumFigure(voice_->spectrum(), captionOfUniverse(universe), options_);
}
} // namespace skyhum::render
