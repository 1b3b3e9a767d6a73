"""The fit: at each node of the axis, a polynomial in the scaled parameters
fitted by least squares to the models whose spectra reach that node; then
all those polynomials compressed onto a few principal components, which is
what the C++ library evaluates.

Near the top of the axis only the models with a small l_A (and the corners,
computed to l = 4200) reach, so the polynomial's degree drops with the
number of models there: a quartic in seven variables needs several hundred
models to pin down its 330 coefficients."""
import numpy as np

import polynomial

DEGREE = 4
RIDGE = 1e-6
COMPONENTS = 30
# Models a node needs for each degree, from the highest down.
MODELS_FOR_DEGREE = ((4, 700), (3, 300), (2, 100), (1, 0))


def degree_for(model_count):
    return next(degree for degree, needed in MODELS_FOR_DEGREE if model_count >= needed)


def fit_nodes(features, values, reached):
    """Coefficients (terms x nodes) of one polynomial per node."""
    term_degrees = polynomial.term_degrees(7, DEGREE)
    coefficients = np.zeros((features.shape[1], values.shape[1]))
    solved = {}
    for node in range(values.shape[1]):
        models = reached[:, node]
        used = term_degrees <= degree_for(models.sum())
        key = (models.tobytes(), used.tobytes())
        if key not in solved:
            f = features[models][:, used]
            solved.clear()
            solved[key] = np.linalg.solve(f.T @ f + RIDGE * np.eye(used.sum()), f.T)
        coefficients[used, node] = solved[key] @ values[models, node]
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
