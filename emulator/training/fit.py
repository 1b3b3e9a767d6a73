"""The fit: at each node of the axis, a quartic polynomial in the scaled
parameters fitted by least squares to the models whose spectra reach that
node; then all those polynomials compressed onto a few principal
components, which is what the C++ library evaluates.

Every model reaches the middle of the axis. Near its top only the models
with a small l_A (and the corners, computed to l = 4200) reach, too few to
pin down 330 coefficients, and the corners say nothing about the squares
of the parameters (they are all 1 there). So a node that not every model
reaches is drawn towards its neighbour's polynomial, the one nearer the
middle: what its models determine, they set; the rest stays as the last
node that could tell. Without that pull, the fit near l = 3000 swung from
node to node by whole factors for universes with a small l_A."""
import numpy as np
from scipy.linalg import cho_factor, cho_solve

DEGREE = 4
RIDGE = 1e-6
NEIGHBOUR_PULL = 0.3
COMPONENTS = 40


def fit_nodes(features, values, reached):
    """Coefficients (terms x nodes) of one polynomial per node."""
    term_count = features.shape[1]
    identity = np.eye(term_count)
    everyone = reached.all(axis=0)
    shared = np.flatnonzero(everyone)
    first, last = shared[0], shared[-1]
    if not everyone[first:last + 1].all():
        raise ValueError("the nodes that every model reaches are not one run")
    coefficients = np.zeros((term_count, values.shape[1]))
    gram_everyone = features.T @ features
    coefficients[:, everyone] = np.linalg.solve(gram_everyone + RIDGE * identity, features.T @ values[:, everyone])

    # Outwards from that run, up the axis and down it; the models a node
    # loses or gains are taken out of or put into the normal equations.
    for start, order in ((last, range(last + 1, values.shape[1])), (first, range(first - 1, -1, -1))):
        gram = gram_everyone.copy()
        current = np.ones(features.shape[0], dtype=bool)
        neighbour = coefficients[:, start]
        for node in order:
            models = reached[:, node]
            lost, gained = current & ~models, models & ~current
            gram -= features[lost].T @ features[lost]
            gram += features[gained].T @ features[gained]
            current = models
            right_side = features[models].T @ values[models, node] + NEIGHBOUR_PULL * neighbour
            coefficients[:, node] = cho_solve(cho_factor(gram + NEIGHBOUR_PULL * identity), right_side)
            neighbour = coefficients[:, node]
    return coefficients


def compress(features, coefficients):
    """(mean, basis, term coefficients) with
    values ~ mean + features @ term_coefficients @ basis.
    The components are those of the fitted values over the training models;
    each basis row's sign is fixed (its largest entry positive) so that
    another LAPACK gives the same file."""
    fitted = features @ coefficients
    mean = fitted.mean(axis=0)
    _, _, rows = np.linalg.svd(fitted - mean, full_matrices=False)
    basis = rows[:COMPONENTS].copy()
    for row in basis:
        if row[np.argmax(np.abs(row))] < 0:
            row *= -1.0
    term_coefficients = coefficients @ basis.T
    term_coefficients[0] -= mean @ basis.T  # the constant term is the first
    return mean, basis, term_coefficients
