// The two analyses of one model's magnitude spectrum behind
// Engine::findPeaks, inside the engine only.
#pragma once

#include "engine.h"

namespace skyhum::engine
{
// A model computed by a Boltzmann code: smooth, so every local maximum is a
// peak. The analysis the program has always made, bin for bin.
void analyseModel(const double* magnitude, PeakTable::Row& peak, PeakTable::Row& minima, PeakTable::Row& width);

// A measured spectrum: noise makes a local maximum every few multipoles, so
// peaks, minima and widths are found on a smoothed copy (see
// measured_peaks.cpp).
void analyseMeasured(const double* magnitude, PeakTable::Row& peak, PeakTable::Row& minima, PeakTable::Row& width);

// Width of a peak at half its height above the minimum before it (lo),
// scanned up to the minimum after it (hi). 0 when the spectrum does not
// rise to and fall back to that level between the two.
int halfHeightWidth(const double* magnitude, int peakBin, int lo, int hi);
} // namespace skyhum::engine
