// The pictures of a movie of a sweep of one universe: each block's loop's
// spectrum, with the universe's seven values under it where a set's movie
// names the configuration and the position.
#pragma once

#include "render_options.h"
#include "universe_sweep.h"

#include "core/universe_voice.h"
#include "engine/engine.h"
#include "ui/figure.h"

namespace skyhum::render
{
class UniverseSweepFigures
{
public:
    // The sweep and the options must outlive the object; the voice, of the
    // sweep's box, is its own.
    UniverseSweepFigures(const UniverseSweep& sweep, const RenderOptions& options,
                         std::unique_ptr<core::UniverseVoice> voice);

    // The frame of block b, at the options' size.
    ui::Figure of(long block);

private:
    const UniverseSweep& sweep_;
    const RenderOptions& options_;
    std::unique_ptr<core::UniverseVoice> voice_;
    engine::PlayedLoop loop_;
};
} // namespace skyhum::render
