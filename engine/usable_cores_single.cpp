// The browser's module is built without threads: one core, the caller's, so
// the worker pool runs every job inline.
#include "usable_cores.h"

namespace skyhum::engine
{
unsigned usableCores()
{
    return 1;
}
} // namespace skyhum::engine
