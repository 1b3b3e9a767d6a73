// The cores this process may run on: the machine's, or fewer when the
// process is pinned (taskset, a container's cpuset). Helpers beyond that
// would only take turns with the engine's own thread.
#include "usable_cores.h"

#include <sched.h>

#include <thread>

namespace skyhum::engine
{
unsigned usableCores()
{
    unsigned cores = std::thread::hardware_concurrency();
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
    {
        const auto pinned = static_cast<unsigned>(CPU_COUNT(&allowed));
        if (pinned > 0 && (cores == 0 || pinned < cores))
            cores = pinned;
    }
    return cores;
}
} // namespace skyhum::engine
