// A figure drawn for one size, shown at another: every shape, stroke and
// text scaled alike, so that a 1920 x 1080 slide is the 1280 x 720 one
// with finer pixels, never a different layout.
#pragma once

#include "figure.h"

namespace skyhum::ui
{
// `figure` on a `width` x `height` canvas: scaled by one factor to fit
// and centred, the rest of the canvas in its background. At the figure's
// own size it is returned as it is.
Figure scaledFigure(Figure figure, int width, int height);
} // namespace skyhum::ui
