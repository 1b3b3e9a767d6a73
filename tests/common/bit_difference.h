// Where two runs of samples first differ, to the bit: what the tests that
// hold a loop made one way against the same loop made another way compare.
// A -0 where +0 is due counts, as it would in the bytes of a file.
#pragma once

#include <cstring>
#include <vector>

namespace test_bits
{
// Index of the first value whose bits differ (0 when the lengths differ),
// or -1.
inline long firstDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return 0;
    for (std::size_t i = 0; i < a.size(); i++)
        if (std::memcmp(&a[i], &b[i], sizeof(double)) != 0)
            return static_cast<long>(i);
    return -1;
}
} // namespace test_bits
