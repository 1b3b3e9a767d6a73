// Replicas of the program's engine are independent: each draws its phases
// from its own generator and keeps its own loops, so two alive at once give
// the same table and the same loops, whichever blends first.
#include "rig/engine_replica.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
TEST(EngineReplica, TwoSideBySideAreTheSame)
{
    const rig::EngineReplica first;
    const rig::EngineReplica second;
    EXPECT_EQ(first.peakTable(), second.peakTable());
    EXPECT_EQ(first.peakTable().rfind("file 0 peak number 0 is ", 0), 0u) << first.peakTable();

    const std::vector<double> blended = first.loop(3, 1.25f);
    const std::vector<double> elsewhere = second.loop(5, 0.5f);
    EXPECT_NE(blended, elsewhere);
    EXPECT_EQ(second.loop(3, 1.25f), blended);
    EXPECT_EQ(first.loop(5, 0.5f), elsewhere);
    // Normalised together, the fifteen loops peak at 1 somewhere; a blend of
    // silent loops would match trivially.
    EXPECT_GT(std::fabs(*std::max_element(blended.begin(), blended.end(),
                                          [](double a, double b) { return std::fabs(a) < std::fabs(b); })),
              0.1);
}
} // namespace
