// How many cores the engine's worker pool may use. On a file of its own
// because only Linux says which cores a process is pinned to, and the
// browser's module runs without threads at all.
#pragma once

namespace skyhum::engine
{
// The cores this process may run on, counting the caller's; 0 when unknown.
unsigned usableCores();
} // namespace skyhum::engine
