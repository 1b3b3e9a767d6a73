"""Reads the CLASS spectra the emulator learns from (see class-lhs/README.md):
params.tsv for the seven parameters of each model, tt_lensed.txt.gz for its
lensed TT spectrum l(l+1)C_l/2pi from l = 2 on."""
import gzip
import os

import numpy as np


def read_models(folder):
    """Names, parameters (one row a model, the README's column order) and
    spectra (one row a model, l = 2, 3, ...) of the models in folder."""
    with open(os.path.join(folder, "params.tsv")) as table:
        rows = [line.split() for line in table.read().splitlines()[1:] if line.strip()]
    names = [row[0] for row in rows]
    parameters = np.array([[float(value) for value in row[1:]] for row in rows])
    with gzip.open(os.path.join(folder, "tt_lensed.txt.gz"), "rt") as spectra_file:
        lines = [line.split() for line in spectra_file if not line.startswith("#")]
    if [line[0] for line in lines] != names:
        raise ValueError(f"{folder}: the spectra are not in the order of params.tsv")
    spectra = np.array([[float(value) for value in line[1:]] for line in lines])
    return names, parameters, spectra
