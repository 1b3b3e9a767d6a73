"""The textbook emulator's fit: ln D at each node of the axis as a function
of where a universe sits (textbook_axis.coordinates), by radial basis
functions (r^3, plus a linear polynomial) through the training universes.

The axis is cut into bands. Only universes with a small acoustic scale
reach the top of the axis (a spectrum ends at l = 3000, which for l_A = 844
is x = 1067 and for l_A = 212 is x = 4250), so each band is fitted only to
the universes that reach its top: the universes, sorted by how far they
reach, make each band's set a first part of one list, and a band's radial
functions are those of the bands below it, fewer. A universe asks a band
only for nodes below l = 3000 of its own, so it lies inside the set that
band was fitted to (with l_A within BAND_RATIO of the set's edge at the
top, and well inside for l <= 2500). Neighbouring bands overlap and are
blended by hat functions in ln x that sum to one, so the spectrum never
jumps where one band hands over to the next.

Within a band, ln D over its nodes is compressed onto principal
components, and the radial functions fit the components (all but exactly:
see SMOOTHING)."""
import numpy as np
from scipy.linalg import solve

BAND_RATIO = 1.1          # each band reaches this much further up the axis than the one before
LEAST_BAND_MODELS = 12    # a band needs this many universes to be fitted
COORDINATE_SCALES = np.array([0.4, 0.6, 0.3])  # ln omega_m, ln omega_b, ln l_A
MOST_COMPONENTS = 40
COMPONENT_TOLERANCE = 1e-4  # components are kept down to this share of the largest
# CLASS's spectra carry numerical noise of their own (its default precision),
# which a fit that passes exactly through every training universe would
# carry to its neighbours: the radial functions are let off each universe
# by this much. Measured on the held-out universes, 1e-5 lowers the median
# error by a tenth; 1e-3 smooths away what is real.
SMOOTHING = 1e-5


def kernel(distances):
    return distances ** 3


def polynomial(centres):
    return np.hstack([np.ones((len(centres), 1)), centres])


def distances(points, centres):
    return np.sqrt(((points[:, None, :] - centres[None, :, :]) ** 2).sum(axis=-1))


def band_weights(log_nodes, reaches):
    """The blend weight of each band at each node (bands x nodes): band k
    rises from reaches[k - 2] to reaches[k - 1] and falls to reaches[k]
    (in ln x), band 0 is whole up to reaches[0] / BAND_RATIO, and the last
    band stays whole from its top on."""
    log_reaches = np.log(reaches)
    step = np.log(BAND_RATIO)
    weights = np.zeros((len(reaches), len(log_nodes)))
    for k in range(len(reaches)):
        top = log_reaches[k]
        falling = np.clip((top - log_nodes) / step, 0.0, 1.0)
        rising = np.ones(len(log_nodes)) if k == 0 else np.clip((log_nodes - (top - 2 * step)) / step, 0.0, 1.0)
        weights[k] = np.minimum(rising, falling)
        if k == len(reaches) - 1:
            weights[k] = np.where(log_nodes >= top - step, 1.0, weights[k])
    return weights


def fit(coordinates, values, reached, nodes):
    """The bands: coordinates (models x 3, unscaled), values (models x nodes,
    ln D, nan where not reached). Returns (order, centres, bands): the
    models' order by reach, their scaled coordinates in that order, and per
    band a dict of its first node, blend weights, mean, basis, radial and
    polynomial coefficients and model count."""
    reach = np.array([nodes[row].max() for row in reached])
    order = np.argsort(-reach, kind="stable")
    reach, values, reached = reach[order], values[order], reached[order]
    centres = coordinates[order] * COORDINATE_SCALES

    reaches = [reach.min()]
    while reaches[-1] < nodes[-1] and (reach >= reaches[-1] * BAND_RATIO).sum() >= LEAST_BAND_MODELS:
        reaches.append(reaches[-1] * BAND_RATIO)
    weights = band_weights(np.log(nodes), np.array(reaches))

    bands = []
    for k, top in enumerate(reaches):
        models = int((reach >= top).sum())
        used = np.flatnonzero(weights[k] > 0.0)
        first, last = used[0], used[-1]
        band_values = values[:models, first:last + 1].copy()
        # Past the last band's universes' reach (only the box's very corner
        # needs it, above l = 2500): each holds its last value.
        for row, seen in zip(band_values, reached[:models, first:last + 1]):
            if not seen.all():
                row[~seen] = row[seen][-1]
        mean = band_values.mean(axis=0)
        _, singular, rows = np.linalg.svd(band_values - mean, full_matrices=False)
        count = int(min(MOST_COMPONENTS, (singular > COMPONENT_TOLERANCE * singular[0]).sum()))
        basis = rows[:count].copy()
        for row in basis:
            if row[np.argmax(np.abs(row))] < 0:
                row *= -1.0
        components = (band_values - mean) @ basis.T
        band_centres = centres[:models]
        terms = polynomial(band_centres)
        system = np.block([[kernel(distances(band_centres, band_centres)) + SMOOTHING * np.eye(models), terms],
                           [terms.T, np.zeros((terms.shape[1], terms.shape[1]))]])
        right = np.vstack([components, np.zeros((terms.shape[1], count))])
        solution = solve(system, right)
        bands.append(dict(first_node=int(first), weights=weights[k, first:last + 1], mean=mean, basis=basis,
                          radial=solution[:models], polynomial=solution[models:], models=models))
    return order, centres, bands


def predict(bands, centres, coordinates, node_count):
    """ln D at every node for each row of coordinates (unscaled)."""
    points = np.atleast_2d(coordinates) * COORDINATE_SCALES
    radial = kernel(distances(points, centres))
    values = np.zeros((len(points), node_count))
    for band in bands:
        models = band["models"]
        components = radial[:, :models] @ band["radial"] + polynomial(points) @ band["polynomial"]
        count = len(band["mean"])
        first = band["first_node"]
        values[:, first:first + count] += band["weights"] * (band["mean"] + components @ band["basis"])
    return values
