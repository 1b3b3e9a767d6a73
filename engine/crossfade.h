// How the sound goes over from one loop to another: the rule the audio
// callback follows when a new loop takes over, and that a rendered sweep
// follows where its loops change, so that the two sound alike.
#pragma once

namespace skyhum::engine
{
// Frame `frame` of a crossfade of `length` frames from `from` to `to`:
// linear, the two weights adding to 1, so frame 0 is `from` alone and frame
// `length` is `to` alone.
inline double crossfaded(double from, double to, int frame, int length)
{
    const double share = static_cast<double>(frame) / length;
    return from * (1.0 - share) + to * share;
}
} // namespace skyhum::engine
