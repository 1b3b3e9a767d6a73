// A number written for people and for programs at once: the fewest digits
// that read back as the same double, so that a parameter typed as 0.02237
// is written 0.02237 and not 0.022370000000000001, and what is written can
// be typed again without moving the point by a bit.
#pragma once

#include <string>

namespace skyhum::core
{
// The shortest text that strtod (or `--universe`'s reader) turns back into
// exactly `value`: "0.02237", "67", "3.044", "1e-09". NaN and infinities
// are written "nan", "inf" and "-inf".
std::string shortestText(double value);
} // namespace skyhum::core
