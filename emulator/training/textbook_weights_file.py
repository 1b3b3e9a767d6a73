"""Writes the textbook emulator's weights file, which the C++ library reads
and checks (emulator/textbook_weights.cpp). Little-endian throughout:

  8 bytes  "SKYHUMTB"
  uint32   format version (1), coordinate count (3), node count, model
           count, band count, first and last multipole
  uint32   for each band: its first node, node count, model count and
           component count
  float64  scale reference, h, N_ur, the box's lower bounds (Omega_Lambda,
           f_b, Omega_k), its upper bounds, the least Omega_m, the
           coordinates' scales (3)
  float64  nodes; the models' scaled coordinates (model-major)
  float64  for each band: blend weights and mean (one a node), basis
           (component-major), radial coefficients (model-major),
           polynomial coefficients (term-major, 4 terms)
  uint64   FNV-1a hash of every byte before it
"""
import struct

import numpy as np

from weights_file import fnv1a

MAGIC = b"SKYHUMTB"
FORMAT_VERSION = 1


def textbook_weights_bytes(constants, nodes, centres, bands):
    body = bytearray(MAGIC)
    body += struct.pack("<7I", FORMAT_VERSION, centres.shape[1], len(nodes), len(centres), len(bands),
                        constants["first_multipole"], constants["last_multipole"])
    for band in bands:
        body += struct.pack("<4I", band["first_node"], len(band["mean"]), band["models"], len(band["basis"]))
    numbers = [constants["scale_reference"], constants["hubble"], constants["relativistic"],
               *constants["lower"], *constants["upper"], constants["least_matter"], *constants["scales"]]
    body += struct.pack("<%dd" % len(numbers), *numbers)
    arrays = [nodes, centres]
    for band in bands:
        arrays += [band["weights"], band["mean"], band["basis"], band["radial"], band["polynomial"]]
    for array in arrays:
        body += np.ascontiguousarray(array, dtype="<f8").tobytes()
    return bytes(body) + struct.pack("<Q", fnv1a(body))
