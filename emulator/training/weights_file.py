"""Writes the weights file the C++ library reads (emulator/weights.cpp says
how it is read and checked). Little-endian throughout:

  8 bytes  "SKYHUMTT"
  uint32   format version (1), parameter count (7), polynomial degree,
           term count, component count, node count, first and last multipole
  float64  scale reference, pivot, amplitude reference
  float64  the box's lower bounds (7), then its upper bounds (7)
  float64  nodes, mean (one per node), basis (component-major),
           term coefficients (term-major)
  uint64   FNV-1a hash of every byte before it
"""
import struct

import numpy as np

MAGIC = b"SKYHUMTT"
FORMAT_VERSION = 1
FNV_OFFSET = 0xCBF29CE484222325
FNV_PRIME = 0x100000001B3


def fnv1a(data):
    value = FNV_OFFSET
    for byte in data:
        value = ((value ^ byte) * FNV_PRIME) & 0xFFFFFFFFFFFFFFFF
    return value


def weights_bytes(header, lower, upper, nodes, mean, basis, term_coefficients):
    body = bytearray(MAGIC)
    body += struct.pack("<8I", FORMAT_VERSION, len(lower), header["degree"], term_coefficients.shape[0],
                        basis.shape[0], len(nodes), header["first_multipole"], header["last_multipole"])
    body += struct.pack("<3d", header["scale_reference"], header["pivot"], header["amplitude_reference"])
    for array in (lower, upper, nodes, mean, basis, term_coefficients):
        body += np.ascontiguousarray(array, dtype="<f8").tobytes()
    return bytes(body) + struct.pack("<Q", fnv1a(body))
