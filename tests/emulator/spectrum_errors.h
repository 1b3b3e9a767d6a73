// Measures of how far an emulated spectrum lies from CLASS's: relative
// errors over ranges of multipoles, their percentiles, and the acoustic
// peaks' multipoles, found the way the trainer reports them.
#pragma once

#include <vector>

namespace skyhum::emulator::testing
{
// |emulated / truth − 1| for l = first..last, both spectra given from l = 2.
std::vector<double> relativeErrors(const std::vector<double>& emulated, const std::vector<double>& truth, int first,
                                   int last);

// The value below which `fraction` of the values lie (nearest rank).
double percentile(std::vector<double> values, double fraction);

// The multipoles of the first `count` local maxima from l = 100 on, each the
// largest within ±40 multipoles: the acoustic peaks.
std::vector<int> acousticPeaks(const std::vector<double>& spectrum, int count);

// Every acoustic peak from l = 100 to `last`: a local maximum that stands at
// least 0.5 % above the spectrum 20 multipoles to either side.
std::vector<int> prominentPeaks(const std::vector<double>& spectrum, int last);

// How far the largest value of `emulated` within 20 multipoles of `peak`
// lies from it.
int peakShift(const std::vector<double>& emulated, int peak);
} // namespace skyhum::emulator::testing
