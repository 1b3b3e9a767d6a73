// The geometry of the spectrum drawing, shared by every picture of it (the
// program's OpenGL view, and any picture drawn without OpenGL): which
// values are drawn, where each point of the line lies, and the frequency
// axis beneath. Plain C++, no toolkit, so that a tool without a display
// draws the same line.
#pragma once

#include "engine/dimensions.h"

#include <array>
#include <vector>

namespace skyhum::ui
{
// The real parts of bins 0..2998 of a half-complex spectrum, scaled so the
// largest is 1. With no positive real part (the silent loop before the
// first synthesis) all zeros, which draws nothing.
using ScaledSpectrum = std::array<double, engine::binCount>;
ScaledSpectrum scaledSpectrum(const double* halfComplex);

// A point of the line: x from 0 (0 Hz) towards 2 (2999 Hz), the view
// being two units wide; y from -1 (0) to 1 (the largest value).
struct LinePoint
{
    float x;
    float y;
};
// The line through the spectrum's bins. A bin of exactly 0 gives no point:
// the line joins its neighbours.
std::vector<LinePoint> spectrumLine(const ScaledSpectrum& spectrum);

// The frequency axis under the view: each mark's text and the frequency it
// stands at, and the unit after the last mark.
struct AxisMark
{
    const char* text;
    int hertz;
};
constexpr std::array<AxisMark, 7> axisMarks{{
    {"0", 0}, {"500", 500}, {"1000", 1000}, {"1500", 1500}, {"2000", 2000}, {"2500", 2500}, {"3000", 3000}}};
constexpr const char* axisUnit = "Hz";
// Where a frequency lies across the view: 0 at the left edge, 1 at 2999 Hz.
inline double axisFraction(double hertz)
{
    return hertz / engine::binCount;
}
} // namespace skyhum::ui
