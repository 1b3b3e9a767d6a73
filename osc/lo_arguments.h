// Reading a handler's arguments. liblo's arguments are only 4-byte aligned,
// less than its lo_arg union asks for, so they are copied out rather than
// read through the union.
#pragma once

#include <lo/lo.h>

#include <cstdint>
#include <cstring>

namespace skyhum::osc
{
inline float floatAt(lo_arg** argv, int index)
{
    float value = 0.0f;
    std::memcpy(&value, argv[index], sizeof value);
    return value;
}

inline int intAt(lo_arg** argv, int index)
{
    std::int32_t value = 0;
    std::memcpy(&value, argv[index], sizeof value);
    return value;
}
// A string or symbol: its bytes start where the argument does, and reading
// them needs no member of the union.
inline const char* stringAt(lo_arg** argv, int index)
{
    return reinterpret_cast<const char*>(argv[index]);
}
} // namespace skyhum::osc
