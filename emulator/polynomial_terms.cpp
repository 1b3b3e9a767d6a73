// Listing the monomials: the terms of degree d are those of degree d - 1,
// in order, each times every variable from its own last variable on.
#include "polynomial_terms.h"

namespace skyhum::emulator
{
PolynomialTerms polynomialTerms(std::size_t variableCount, std::size_t degree)
{
    PolynomialTerms terms;
    std::vector<std::size_t> lastVariable{0};
    terms.parent.push_back(0);
    terms.variable.push_back(0);
    std::size_t previousFirst = 0;
    std::size_t previousEnd = 1;
    for (std::size_t d = 1; d <= degree; ++d)
    {
        for (std::size_t term = previousFirst; term < previousEnd; ++term)
        {
            for (std::size_t v = (d == 1 ? 0 : lastVariable[term]); v < variableCount; ++v)
            {
                terms.parent.push_back(term);
                terms.variable.push_back(v);
                lastVariable.push_back(v);
            }
        }
        previousFirst = previousEnd;
        previousEnd = terms.parent.size();
    }
    return terms;
}

std::size_t polynomialTermCount(std::size_t variableCount, std::size_t degree)
{
    std::size_t count = 1;
    for (std::size_t k = 1; k <= degree; ++k)
        count = count * (variableCount + k) / k;
    return count;
}
} // namespace skyhum::emulator
