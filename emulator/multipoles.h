// The multipoles every emulated spectrum runs over, whichever box it is of.
#pragma once

#include <cstddef>

namespace skyhum::emulator
{
constexpr int firstMultipole = 2;
constexpr int lastMultipole = 3000;
constexpr std::size_t multipoleCount = lastMultipole - firstMultipole + 1;
} // namespace skyhum::emulator
