// The monomials of a polynomial in several variables, in the trainer's
// order (emulator/training/polynomial.py): by degree, and within a degree
// in the lexicographic order of their sorted variable indices. Each term
// past the constant is an earlier term times one variable, which is how
// the emulator evaluates them: one multiplication a term.
#pragma once

#include <cstddef>
#include <vector>

namespace skyhum::emulator
{
struct PolynomialTerms
{
    // Term k (k ≥ 1) is term parent[k] times variable[k]; term 0 is 1.
    std::vector<std::size_t> parent;
    std::vector<std::size_t> variable;

    std::size_t size() const { return parent.size(); }
};

PolynomialTerms polynomialTerms(std::size_t variableCount, std::size_t degree);

// The number of terms: (variables + degree choose degree).
std::size_t polynomialTermCount(std::size_t variableCount, std::size_t degree);
} // namespace skyhum::emulator
