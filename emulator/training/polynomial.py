"""Monomials in the seven scaled parameters, in the order the C++ library
makes them (emulator/polynomial_terms.cpp): by degree, and within a degree
in the lexicographic order of the sorted factor indices, which is
itertools.combinations_with_replacement's."""
import itertools

import numpy as np


def terms(variable_count, degree):
    return [term for d in range(degree + 1)
            for term in itertools.combinations_with_replacement(range(variable_count), d)]


def features(scaled, degree):
    """One row of monomials for each row of scaled parameters."""
    term_list = terms(scaled.shape[1], degree)
    values = np.ones((scaled.shape[0], len(term_list)))
    for column, term in enumerate(term_list):
        for variable in term:
            values[:, column] *= scaled[:, variable]
    return values

