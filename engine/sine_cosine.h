// sin and cos of one angle, inside the engine only. glibc's sincos shares
// the argument reduction of the two and gives exactly the values sin and cos
// give, in about 60 % of their time; other C libraries make no such promise.
#pragma once

#include <cmath>

namespace skyhum::engine
{
inline void sineAndCosine(double x, double& sine, double& cosine)
{
#if defined(__GLIBC__)
    ::sincos(x, &sine, &cosine);
#else
    sine = std::sin(x);
    cosine = std::cos(x);
#endif
}
} // namespace skyhum::engine
