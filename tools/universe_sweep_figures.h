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
    // The sweep and the options must outlive the object; the weights are
    // its voice's own copy.
    UniverseSweepFigures(const UniverseSweep& sweep, const RenderOptions& options, emulator::Weights weights);

    // The frame of block b, at the options' size.
    ui::Figure of(long block);

private:
    const UniverseSweep& sweep_;
    const RenderOptions& options_;
    core::UniverseVoice voice_;
    engine::PlayedLoop loop_;
};
} // namespace skyhum::render
