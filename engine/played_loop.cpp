// A loop for the audio callback, silent until written.
#include "played_loop.h"

namespace skyhum::engine
{
static_assert(std::atomic<double>::is_always_lock_free, "the audio callback must never wait for the loop");

PlayedLoop::PlayedLoop()
{
    for (auto& sample : samples)
        sample.store(0.0, std::memory_order_relaxed);
}
} // namespace skyhum::engine
