// The triangular window every segment of a synthesis pass takes after its
// inverse transform: rising over the first hop samples, falling over the
// rest, so that overlapping halves of neighbouring segments add up to one.
#pragma once

namespace skyhum::engine
{
// Multiplies transformLength samples by the window.
void windowSegment(double* samples);
} // namespace skyhum::engine
