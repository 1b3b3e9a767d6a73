#!/usr/bin/python3
"""Trains the textbook box's lensed TT emulator on the CLASS models in
textbook-lhs/ (its Latin hypercube and its faces) and writes its weights,
with the names of the models it held out for validation.

Reproducible: a fixed split, and run single-threaded (OMP_NUM_THREADS=1
OPENBLAS_NUM_THREADS=1), so that the same data give the same file.

  emulator/training/train_textbook.py [--data DIR] [--weights FILE] [--held-out FILE]
"""
import argparse
import os
import sys
import time

import numpy as np

import textbook_axis as axis
import textbook_fit as fit
from class_lhs import read_models
from textbook_weights_file import textbook_weights_bytes

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.dirname(os.path.dirname(HERE))

SPLIT_DRAW = 20261218
HELD_OUT_MODELS = 60  # of the Latin hypercube's universes with Omega_m >= LEAST_MATTER


def peaks(spectrum, last=2500):
    """The acoustic peaks between l = 100 and `last` of a spectrum given from
    l = 2: local maxima at least 0.5 % above the spectrum 20 multipoles to
    either side."""
    found = []
    for l in range(100, last + 1):
        i = l - 2
        value = spectrum[i]
        if value > spectrum[i - 1] and value >= spectrum[i + 1] and value >= 1.005 * spectrum[i - 20] \
                and value >= 1.005 * spectrum[i + 20]:
            found.append(l)
    return found


def report(label, truths, emulated):
    body, tail, shift = [], [], 0
    for truth, spectrum in zip(truths, emulated):
        count = min(len(truth), len(spectrum))
        relative = np.abs(spectrum[:count] / truth[:count] - 1.0)
        body.append(relative[30 - 2:2000 - 2 + 1])
        tail.append(relative[2001 - 2:2500 - 2 + 1])
        for l in peaks(truth):
            shift = max(shift, abs(int(np.argmax(spectrum[l - 22:l + 19])) - 20))
    body, tail = np.concatenate(body), np.concatenate(tail)
    both = np.concatenate([body, tail])
    print(f"{label}: 30<=l<=2000 median {100 * np.median(body):.4f} %, 99th {100 * np.percentile(body, 99):.3f} %,"
          f" worst {100 * body.max():.3f} %; 2000<l<=2500 99th {100 * np.percentile(tail, 99):.3f} %,"
          f" worst {100 * tail.max():.3f} %; 30<=l<=2500 99th {100 * np.percentile(both, 99):.3f} %;"
          f" worst peak shift {shift}")


def main():
    arguments = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    arguments.add_argument("--data", default=os.path.join(HERE, "textbook-lhs"))
    arguments.add_argument("--weights", default=os.path.join(REPOSITORY, "assets", "emulator",
                                                             "textbook_weights.bin"))
    arguments.add_argument("--held-out", default=os.path.join(HERE, "textbook_held_out.txt"))
    options = arguments.parse_args()
    started = time.time()

    cube_names, cube_parameters, cube_spectra = read_models(options.data)
    face_names, face_parameters, face_spectra = read_models(os.path.join(options.data, "faces"))
    names = cube_names + face_names
    parameters = np.vstack([cube_parameters, face_parameters])
    spectra = np.vstack([cube_spectra, face_spectra])

    matter = 1.0 - cube_parameters[:, 0] - cube_parameters[:, 2]
    candidates = np.flatnonzero(matter >= axis.LEAST_MATTER)
    held_out = np.sort(np.random.default_rng(SPLIT_DRAW).permutation(candidates)[:HELD_OUT_MODELS])
    training = np.setdiff1d(np.arange(len(names)), held_out)

    nodes = axis.grid()
    on_grid = [axis.on_grid(parameters[i], spectra[i], nodes) for i in training]
    values = np.array([v for v, _ in on_grid])
    reached = np.array([r for _, r in on_grid])
    coordinates = np.array([axis.coordinates(parameters[i]) for i in training])
    _, centres, bands = fit.fit(coordinates, values, reached, nodes)

    constants = dict(first_multipole=axis.FIRST_MULTIPOLE, last_multipole=axis.LAST_MULTIPOLE,
                     scale_reference=axis.SCALE_REFERENCE, hubble=axis.HUBBLE, relativistic=axis.RELATIVISTIC,
                     lower=axis.LOWER, upper=axis.UPPER, least_matter=axis.LEAST_MATTER,
                     scales=fit.COORDINATE_SCALES)
    data = textbook_weights_bytes(constants, nodes, centres, bands)
    os.makedirs(os.path.dirname(os.path.abspath(options.weights)), exist_ok=True)
    with open(options.weights, "wb") as out:
        out.write(data)
    with open(options.held_out, "w") as out:
        out.write("# Models the textbook emulator never saw in training (split %d): %d of the Latin hypercube's"
                  " with Omega_m >= %g\n" % (SPLIT_DRAW, HELD_OUT_MODELS, axis.LEAST_MATTER))
        out.writelines(names[i] + "\n" for i in held_out)
    print(f"{len(training)} training models, {len(nodes)} nodes, {len(bands)} bands,"
          f" {sum(len(b['basis']) for b in bands)} components, {len(data)} bytes, {time.time() - started:.1f} s")

    def emulate(points):
        predicted = fit.predict(bands, centres, np.array([axis.coordinates(p) for p in points]), len(nodes))
        return [axis.from_grid(p, v, nodes) for p, v in zip(points, predicted)]

    report("held out", spectra[held_out], emulate(parameters[held_out]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
