// The engine's worker pool: every piece of every job runs exactly once and
// is finished when run() returns, also when jobs follow each other so fast
// that a helper still finishing one job meets the next.
#include "engine/worker_pool.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
TEST(WorkerPool, RunsEveryPieceOnceAndFinishesItBeforeReturning)
{
    for (const unsigned helpers : {0u, 1u, 3u})
    {
        SCOPED_TRACE(std::to_string(helpers) + " helpers");
        skyhum::WorkerPool pool(helpers);
        ASSERT_EQ(pool.helpers(), helpers);
        // How often each piece ran, and how often it should have.
        std::vector<int> runs(97, 0), expected(97, 0);
        for (int job = 0; job < 4000; job++)
        {
            const std::size_t count = 1 + static_cast<std::size_t>(job) % runs.size();
            pool.run(count, [&runs](std::size_t i) { runs[i]++; });
            for (std::size_t i = 0; i < count; i++)
                expected[i]++;
            ASSERT_EQ(runs, expected) << "after job " << job;
        }
    }
}
} // namespace
