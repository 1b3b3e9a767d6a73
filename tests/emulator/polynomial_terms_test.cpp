// The monomials come in the trainer's order: by degree, then lexicographic
// in their sorted variables, each once, as many as (n + d choose d).
#include "emulator/polynomial_terms.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace skyhum::emulator::testing
{
namespace
{
// The sorted variable indices of each term, rebuilt from its parent chain.
std::vector<std::vector<std::size_t>> factors(const PolynomialTerms& terms)
{
    std::vector<std::vector<std::size_t>> result(terms.size());
    for (std::size_t k = 1; k < terms.size(); ++k)
    {
        result[k] = result[terms.parent[k]];
        result[k].push_back(terms.variable[k]);
    }
    return result;
}

struct Shape
{
    std::size_t variables;
    std::size_t degree;
    std::size_t expectedCount;
};

class Monomials : public ::testing::TestWithParam<Shape>
{
};

TEST_P(Monomials, AreEachListedOnceInTheTrainersOrder)
{
    const auto [variables, degree, expectedCount] = GetParam();
    const auto terms = polynomialTerms(variables, degree);
    ASSERT_EQ(terms.size(), expectedCount);
    EXPECT_EQ(polynomialTermCount(variables, degree), expectedCount);
    const auto all = factors(terms);
    std::set<std::vector<std::size_t>> seen;
    for (std::size_t k = 0; k < all.size(); ++k)
    {
        EXPECT_LE(all[k].size(), degree);
        EXPECT_TRUE(std::is_sorted(all[k].begin(), all[k].end())) << "term " << k;
        EXPECT_TRUE(seen.insert(all[k]).second) << "term " << k << " repeats";
        if (k > 0)
        {
            const auto& before = all[k - 1];
            const bool ordered = before.size() < all[k].size() || (before.size() == all[k].size() && before < all[k]);
            EXPECT_TRUE(ordered) << "term " << k << " is out of order";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Emulator, Monomials,
                         ::testing::Values(Shape{7, 0, 1}, Shape{7, 1, 8}, Shape{7, 2, 36}, Shape{7, 4, 330},
                                           Shape{3, 3, 20}, Shape{1, 5, 6}));
} // namespace
} // namespace skyhum::emulator::testing
