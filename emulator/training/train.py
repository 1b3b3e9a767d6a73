#!/usr/bin/python3
"""Trains the lensed TT emulator on the CLASS models in class-lhs/ and writes
its weights, with the names of the models it held out for validation.

Reproducible: fixed seeds, and run single-threaded (OMP_NUM_THREADS=1
OPENBLAS_NUM_THREADS=1), so that the same data give the same file.

  emulator/training/train.py [--data DIR] [--weights FILE] [--held-out FILE]
"""
import argparse
import os
import sys
import time

import numpy as np

import fit
import multipole_axis as axis
import polynomial
from class_lhs import read_models
from weights_file import weights_bytes

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.dirname(os.path.dirname(HERE))

LOWER = np.array([0.015, 0.07, 0.55, 0.88, 2.7, 0.02, 1.5])
UPPER = np.array([0.030, 0.17, 0.85, 1.04, 3.3, 0.10, 4.5])
SPLIT_SEED = 20261216
VALIDATION_MODELS = 100
HELD_OUT_CORNERS = 32


def scaled(parameters):
    return 2.0 * (parameters - LOWER) / (UPPER - LOWER) - 1.0


def acoustic_peaks(spectrum, count=5, half_window=40, lowest=100):
    """Multipoles of the first `count` local maxima of a spectrum given from
    l = 2, each the largest within +-half_window multipoles."""
    peaks = []
    for index in range(lowest - 2, len(spectrum) - half_window):
        window = spectrum[max(0, index - half_window):index + half_window + 1]
        if spectrum[index] == window.max():
            peaks.append(index + 2)
            if len(peaks) == count:
                break
    return peaks


def report(label, parameters, spectra, prediction, nodes):
    low, body, tail, peak_shifts = [], [], [], []
    for p, spectrum, values in zip(parameters, spectra, prediction):
        emulated = axis.from_grid(p, values, nodes)
        relative = np.abs(emulated / spectrum[:len(emulated)] - 1.0)
        low.append(relative[:30 - 2])
        body.append(relative[30 - 2:2500 - 2 + 1])
        tail.append(relative[2501 - 2:])
        expected, got = acoustic_peaks(spectrum), acoustic_peaks(emulated)
        peak_shifts.append(max(abs(a - b) for a, b in zip(expected, got)) if len(expected) == len(got) else 99)
    low, body, tail = np.concatenate(low), np.concatenate(body), np.concatenate(tail)
    print(f"{label}: 30<=l<=2500 median {100 * np.median(body):.4f} %, 99th {100 * np.percentile(body, 99):.4f} %,"
          f" worst {100 * body.max():.4f} %; 2500<l<=3000 99th {100 * np.percentile(tail, 99):.3f} %,"
          f" worst {100 * tail.max():.3f} %; l<30 worst {100 * low.max():.3f} %; worst peak shift {max(peak_shifts)}")


def main():
    arguments = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    arguments.add_argument("--data", default=os.path.join(HERE, "class-lhs"))
    arguments.add_argument("--weights", default=os.path.join(REPOSITORY, "assets", "emulator", "tt_weights.bin"))
    arguments.add_argument("--held-out", default=os.path.join(HERE, "held_out.txt"))
    options = arguments.parse_args()
    started = time.time()

    names, parameters, spectra = read_models(options.data)
    corner_names, corner_parameters, corner_spectra = read_models(os.path.join(options.data, "corners"))
    generator = np.random.default_rng(SPLIT_SEED)
    order = generator.permutation(len(names))
    validation, training = order[:VALIDATION_MODELS], order[VALIDATION_MODELS:]
    corner_order = generator.permutation(len(corner_names))
    held_corners, training_corners = corner_order[:HELD_OUT_CORNERS], corner_order[HELD_OUT_CORNERS:]

    nodes = axis.grid()
    models = [(parameters[i], spectra[i]) for i in training] + \
             [(corner_parameters[i], corner_spectra[i]) for i in training_corners]
    on_grid = [axis.on_grid(p, spectrum, nodes) for p, spectrum in models]
    values = np.array([v for v, _ in on_grid])
    reached = np.array([r for _, r in on_grid])
    features = polynomial.features(scaled(np.array([p for p, _ in models])), fit.DEGREE)

    coefficients = fit.fit_nodes(features, values, reached)
    mean, basis, term_coefficients = fit.compress(features, coefficients)

    header = dict(degree=fit.DEGREE, first_multipole=axis.FIRST_MULTIPOLE, last_multipole=axis.LAST_MULTIPOLE,
                  scale_reference=axis.SCALE_REFERENCE, pivot=axis.PIVOT,
                  amplitude_reference=axis.AMPLITUDE_REFERENCE)
    data = weights_bytes(header, LOWER, UPPER, nodes, mean, basis, term_coefficients)
    os.makedirs(os.path.dirname(os.path.abspath(options.weights)), exist_ok=True)
    with open(options.weights, "wb") as out:
        out.write(data)
    with open(options.held_out, "w") as out:
        out.write("# Models the emulator never saw in training (split %d): %d of the Latin hypercube, %d corners\n"
                  % (SPLIT_SEED, VALIDATION_MODELS, HELD_OUT_CORNERS))
        out.writelines(names[i] + "\n" for i in sorted(validation))
        out.writelines(corner_names[i] + "\n" for i in sorted(held_corners))
    print(f"{len(models)} training models, {len(nodes)} nodes, {basis.shape[0]} components,"
          f" {len(data)} bytes, {time.time() - started:.1f} s")

    def predict(p):
        return mean + polynomial.features(scaled(p), fit.DEGREE) @ term_coefficients @ basis

    report("validation", parameters[validation], spectra[validation], predict(parameters[validation]), nodes)
    report("held-out corners", corner_parameters[held_corners], corner_spectra[held_corners],
           predict(corner_parameters[held_corners]), nodes)
    return 0


if __name__ == "__main__":
    sys.exit(main())
